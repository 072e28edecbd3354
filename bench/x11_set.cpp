// Sets one picture as the plain-X11 wallpaper, as one whole process: prepares it (decode, scale,
// upload) and publishes it on this thread. The benchmark script times this process.
#include "platform/linux/X11RootWallpaperPicture.h"

#include <atomic>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
        return 2;
    }
    const std::atomic<bool> never{false};
    std::string why;
    auto picture = murivo::X11RootWallpaperPicture::Prepare({}, argv[1], never, why);
    if (!picture || picture->Publish(why) != murivo::X11RootWallpaperPicture::Publication::kShown) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    return 0;
}
