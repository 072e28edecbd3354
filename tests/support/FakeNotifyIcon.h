/*
 * Lets a test steer and inspect code written against INotifyIcon. Add, Modify and Delete share one
 * recorder, which logs the request before it picks the answer, so a refused request is in the log
 * too. Window procedures and host menus land in public maps that the test reads directly.
 */
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "platform/INotifyIcon.h"

namespace murivo {

// A notification area that records every request and answers from a queue of results (true when
// the queue is empty). Broadcasts go to its hidden windows at once.
class FakeNotifyIcon : public murivo::INotifyIcon {
public:
    enum class Op { kAdd, kModify, kDelete };
    struct Request {
        Op op;
        murivo::NotifyIconData data;
    };

    bool Add(const murivo::NotifyIconData& data) override { return Record(Op::kAdd, data); }
    bool Modify(const murivo::NotifyIconData& data) override { return Record(Op::kModify, data); }
    bool Delete(const murivo::NotifyIconData& data) override { return Record(Op::kDelete, data); }

    HiddenWindow CreateHiddenWindow(murivo::MessageTarget windowProc) override {
        // Handles count up from 1 and are not reused after a window is destroyed, so 0 is never
        // handed out.
        windows[++lastWindow] = std::move(windowProc);
        return lastWindow;
    }
    void DestroyHiddenWindow(HiddenWindow window) override { windows.erase(window); }
    void SetHostMenu(std::uint32_t id, murivo::HostMenu menu) override {
        hostMenus[id] = std::move(menu);
    }
    void RefreshHostMenu(std::uint32_t id) override { ++hostMenuRefreshes[id]; }

    void Broadcast(std::uint32_t message, std::uintptr_t wParam = 0) {
        // Works on a copy because a window procedure may destroy its own window, which would
        // invalidate the loop's place in the live map. A window destroyed midway therefore still
        // gets this message.
        const auto receivers = windows;
        for (const auto& [handle, windowProc] : receivers)
            windowProc(message, wParam, 0);
    }

    int Count(Op op) const {
        int n = 0;
        for (const auto& request : requests)
            n += request.op == op ? 1 : 0;
        return n;
    }

    std::vector<Request> requests;
    std::deque<bool> results;
    std::map<HiddenWindow, murivo::MessageTarget> windows;
    HiddenWindow lastWindow = 0;
    std::map<std::uint32_t, murivo::HostMenu> hostMenus;
    std::map<std::uint32_t, int> hostMenuRefreshes;

private:
    bool Record(Op op, const murivo::NotifyIconData& data) {
        requests.push_back({op, data});
        if (results.empty())
            return true;
        // One result is used up per request of any kind: with {false, true} queued, the first
        // request fails and the second succeeds.
        const bool result = results.front();
        results.pop_front();
        return result;
    }
};

} // namespace murivo
