#pragma once

#include <filesystem>
#include <vector>

#include "platform/IWallpaperSetter.h"
#include "rotation/WallPaper.h"

namespace murivo {

// Records every picture it is asked to apply; installs itself for the test's lifetime.
class FakeWallpaperSetter : public murivo::IWallpaperSetter {
public:
    FakeWallpaperSetter() { CWallPaper::SetWallpaperSetter(this); }
    ~FakeWallpaperSetter() override { CWallPaper::SetWallpaperSetter(nullptr); }

    bool Apply(const std::filesystem::path& picture) override {
        applied.push_back(picture);
        return succeed;
    }
    void Prefetch(const std::filesystem::path& picture) override { prefetched.push_back(picture); }
    std::string Name() const override { return "fake"; }

    std::vector<std::filesystem::path> applied;
    std::vector<std::filesystem::path> prefetched;
    bool succeed = true;
};

} // namespace murivo
