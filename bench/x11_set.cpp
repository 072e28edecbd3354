// Sets one picture as the plain-X11 wallpaper; the benchmark script times this whole process.
#include "platform/linux/X11RootWallpaper.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
        return 2;
    }
    return murivo::X11RootWallpaper().Apply(argv[1]) ? 0 : 1;
}
