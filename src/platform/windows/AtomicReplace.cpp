#include "settings/AtomicFile.h"

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

namespace murivo::detail {

// A temporary file of a random name in the same folder, written, then renamed over the file
// (std::filesystem::rename).
int ReplaceFileContents(const std::filesystem::path& file, const std::filesystem::path& folder,
                        const std::string& bytes) {
    int failure = 0;
    std::error_code ec;
    std::random_device seed;
    std::filesystem::path temp =
        folder / ("." + file.filename().string() + "." + std::to_string(seed()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            failure = EIO;
    }
    if (failure == 0) {
        std::filesystem::rename(temp, file, ec);
        failure = ec.value();
    }
    if (failure != 0)
        std::filesystem::remove(temp, ec);
    return failure;
}

} // namespace murivo::detail
