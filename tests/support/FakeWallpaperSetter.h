#pragma once

#include <filesystem>
#include <vector>

#include "platform/IWallpaperSetter.h"
#include "rotation/WallPaper.h"

namespace murivo {

// Records every picture it is asked to apply; installs itself for the test's lifetime. With
// `monitors` set it takes a picture per monitor, and the list's EachMonitor is off again after it.
class FakeWallpaperSetter : public murivo::IWallpaperSetter {
public:
    FakeWallpaperSetter() { CWallPaper::SetWallpaperSetter(this); }
    ~FakeWallpaperSetter() override {
        CWallPaper::SetWallpaperSetter(nullptr);
        CWallPaper::SetEachMonitor(false);
    }

    bool Apply(const std::filesystem::path& picture) override {
        applied.push_back(picture);
        return succeed;
    }
    void Prefetch(const std::filesystem::path& picture) override { prefetched.push_back(picture); }
    std::vector<murivo::Monitor> Monitors() override { return monitors; }
    bool ApplyEach(const std::vector<murivo::MonitorPicture>& pictures) override {
        appliedEach.push_back(pictures);
        return succeed;
    }
    std::string Name() const override { return "fake"; }

    std::vector<std::filesystem::path> applied;
    std::vector<std::filesystem::path> prefetched;
    std::vector<murivo::Monitor> monitors;
    std::vector<std::vector<murivo::MonitorPicture>> appliedEach;
    bool succeed = true;
};

} // namespace murivo
