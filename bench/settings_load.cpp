// One CDataStore::Load of a large settings file, in a fresh child process so that its peak
// memory is the load's alone. Writes the file first unless it exists.
// Usage: murivo_bench_settings_load FILE [MEGABYTES [folders|scattered|others]]
// (default: 50 folders)
// "folders": about 2 million folder keys ("Folder 123=/no/such/pics/0000123") under a count that
// claims all of them, with a few real folders among them, as a broken file would. "scattered":
// the same, each missing folder directly in /tmp ("/tmp/no-such-picture-folder-0000123"), so each
// costs a look at the disk, as a hostile file would. "others": as many keys that are no folder
// keys, so the figure is the reader's alone.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/DataStore.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [MEGABYTES]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = argv[1];
    const std::uintmax_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 50;
    const std::string kind = argc > 3 ? argv[3] : "folders";
    const char* key = kind == "others" ? "Others" : "Folder";
    const char* missing =
        kind == "scattered" ? "/tmp/no-such-picture-folder-%07d" : "/no/such/pics/%07d";
    if (!std::filesystem::exists(file)) {
        std::ofstream out(file, std::ios::binary);
        out << "[WallPaper]\nFOLDER CNT=2000000\n";
        const std::uintmax_t target = megabytes << 20;
        std::uintmax_t written = 0;
        char path[64];
        for (int i = 0; written < target; ++i) {
            // A real folder every 100,000 keys; the others are missing.
            if (i % 100000 == 0)
                std::snprintf(path, sizeof path, "/tmp");
            else
                std::snprintf(path, sizeof path, missing, i);
            char line[128];
            const int n = std::snprintf(line, sizeof line, "%s %02d=%s\n",
                                        i % 100000 == 0 ? "Folder" : key, i, path);
            out.write(line, n);
            written += static_cast<std::uintmax_t>(n);
        }
        out << "IntervalType=3\nRandom=1\n";
    }
    const std::uintmax_t size = std::filesystem::file_size(file);

    const pid_t pid = fork();
    if (pid == 0) {
        const auto start = std::chrono::steady_clock::now();
        CDataStore store(file);
        store.Load();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("load of %.1f MB: %.0f ms, peak memory %.1f MB (%.2fx the file), %d folders\n",
                    static_cast<double>(size) / (1 << 20), ms,
                    static_cast<double>(usage.ru_maxrss) / 1024,
                    static_cast<double>(usage.ru_maxrss) * 1024 / static_cast<double>(size),
                    store.m_nFolderCount);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
