#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// Passes every request to the backend and tells an observer about each picture the desktop
// shows, so the picture on screen can be announced (D-Bus) without the list or the backends
// knowing. A backend that finishes a set later is followed to its report: only a picture it
// really showed is announced, never one that failed or was superseded on the way.
class ObservedWallpaperSetter final : public IWallpaperSetter {
public:
    using Observer = std::function<void(const std::filesystem::path& picture)>;
    // Each monitor's picture after a set that gave every monitor its own, none after one picture
    // for all of them.
    using EachObserver = std::function<void(const std::vector<MonitorPicture>& shown)>;

    ObservedWallpaperSetter(std::unique_ptr<IWallpaperSetter> backend, Observer observer,
                            EachObserver eachObserver = {})
        : m_backend(std::move(backend)), m_observer(std::move(observer)),
          m_eachObserver(std::move(eachObserver)) {
        if (m_backend != nullptr) {
            m_reportsLater = m_backend->SetResultHandler(
                [this](const std::filesystem::path& picture, SetResult result) {
                    OnResult(picture, result);
                });
        }
    }
    // The backend's handler holds this object's address.
    ObservedWallpaperSetter(const ObservedWallpaperSetter&) = delete;
    ObservedWallpaperSetter& operator=(const ObservedWallpaperSetter&) = delete;

    bool Apply(const std::filesystem::path& picture) override {
        m_pendingEach.clear();
        const bool applied = m_backend != nullptr && m_backend->Apply(picture);
        if (applied && !m_reportsLater)
            Announce(picture, {});
        return applied;
    }
    std::vector<Monitor> Monitors() override {
        return m_backend != nullptr ? m_backend->Monitors() : std::vector<Monitor>();
    }
    bool ApplyEach(const std::vector<MonitorPicture>& pictures) override {
        if (m_backend == nullptr || pictures.empty() || !m_backend->ApplyEach(pictures))
            return false;
        // A later report names the first picture; the set it belongs to is kept till then.
        if (m_reportsLater)
            m_pendingEach = pictures;
        else
            Announce(pictures.front().picture, pictures);
        return true;
    }
    void Prefetch(const std::filesystem::path& picture) override {
        if (m_backend != nullptr)
            m_backend->Prefetch(picture);
    }
    // Whoever drives this setter gets the backend's reports too.
    bool SetResultHandler(ResultHandler handler) override {
        m_handler = std::move(handler);
        return m_reportsLater;
    }
    std::string Name() const override { return m_backend ? m_backend->Name() : std::string(); }

private:
    void OnResult(const std::filesystem::path& picture, SetResult result) {
        std::vector<MonitorPicture> each;
        if (!m_pendingEach.empty() && m_pendingEach.front().picture == picture) {
            each = std::move(m_pendingEach);
            m_pendingEach.clear();
        }
        if (result == SetResult::kShown)
            Announce(picture, each);
        if (m_handler)
            m_handler(picture, result);
    }

    void Announce(const std::filesystem::path& picture, const std::vector<MonitorPicture>& each) {
        if (m_observer)
            m_observer(picture);
        if (m_eachObserver)
            m_eachObserver(each);
    }

    std::unique_ptr<IWallpaperSetter> m_backend;
    Observer m_observer;
    EachObserver m_eachObserver;
    std::vector<MonitorPicture> m_pendingEach;
    ResultHandler m_handler;
    bool m_reportsLater = false;
};

} // namespace murivo
