#pragma once

#include <functional>
#include <memory>

#include "platform/IWallpaperSetter.h"

namespace murivo {

// Passes every request to the backend and tells an observer about each picture the desktop
// shows, so the picture on screen can be announced (D-Bus) without the list or the backends
// knowing. A backend that finishes a set later is followed to its report: only a picture it
// really showed is announced, never one that failed or was superseded on the way.
class ObservedWallpaperSetter final : public IWallpaperSetter {
public:
    using Observer = std::function<void(const std::filesystem::path& picture)>;

    ObservedWallpaperSetter(std::unique_ptr<IWallpaperSetter> backend, Observer observer)
        : m_backend(std::move(backend)), m_observer(std::move(observer)) {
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
        const bool applied = m_backend != nullptr && m_backend->Apply(picture);
        if (applied && !m_reportsLater && m_observer)
            m_observer(picture);
        return applied;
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
        if (result == SetResult::kShown && m_observer)
            m_observer(picture);
        if (m_handler)
            m_handler(picture, result);
    }

    std::unique_ptr<IWallpaperSetter> m_backend;
    Observer m_observer;
    ResultHandler m_handler;
    bool m_reportsLater = false;
};

} // namespace murivo
