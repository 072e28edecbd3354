// Times one Shuffle of a list of at least N entries (default 1,000,000), built by scanning the
// given folder as often as needed.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "rotation/WallPaper.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [ENTRIES]\n", argv[0]);
        return 2;
    }
    size_t wanted = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000'000;
    CWallPaper list;
    while (list.Count() < wanted) {
        size_t before = list.Count();
        list.AddFolder(argv[1]);
        if (list.Count() == before) {
            std::fprintf(stderr, "no pictures below %s\n", argv[1]);
            return 1;
        }
    }
    auto start = std::chrono::steady_clock::now();
    list.Shuffle();
    auto end = std::chrono::steady_clock::now();
    std::printf("shuffle of %zu entries: %.1f ms\n", list.Count(),
                std::chrono::duration<double, std::milli>(end - start).count());
    return 0;
}
