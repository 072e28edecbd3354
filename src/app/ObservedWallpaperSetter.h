#pragma once

#include <functional>
#include <memory>

#include "platform/IWallpaperSetter.h"

// Passes every request to the backend and tells an observer about each picture the desktop took,
// so the picture on screen can be announced (D-Bus) without the list or the backends knowing.
class ObservedWallpaperSetter final : public murivo::IWallpaperSetter {
public:
    using Observer = std::function<void(const std::filesystem::path& picture)>;

    ObservedWallpaperSetter(std::unique_ptr<murivo::IWallpaperSetter> backend, Observer observer)
        : m_backend(std::move(backend)), m_observer(std::move(observer)) {}

    bool Apply(const std::filesystem::path& picture) override {
        const bool applied = m_backend != nullptr && m_backend->Apply(picture);
        if (applied && m_observer)
            m_observer(picture);
        return applied;
    }
    void Prefetch(const std::filesystem::path& picture) override {
        if (m_backend != nullptr)
            m_backend->Prefetch(picture);
    }
    std::string Name() const override { return m_backend ? m_backend->Name() : std::string(); }

private:
    std::unique_ptr<murivo::IWallpaperSetter> m_backend;
    Observer m_observer;
};
