// libFuzzer target for the settings reader and store: any bytes as a settings file are parsed,
// loaded, saved and loaded again; the values must come back equal and a second save must give
// the same bytes. A crash, a sanitizer report, a hang or an abort here is a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/DataStore.h"
#include "settings/IniDocument.h"

namespace {

// The settings file lives in a folder the script that runs this made and removes, whatever way
// this process ends: libFuzzer leaves with _Exit on a finding, past any clean-up of its own.
const std::filesystem::path& Ini() {
    static const std::filesystem::path file = [] {
        const char* scratch = std::getenv("MURIVO_FUZZ_SCRATCH");
        if (scratch == nullptr || !std::filesystem::is_directory(scratch)) {
            std::fprintf(stderr, "MURIVO_FUZZ_SCRATCH must name a folder for the settings file\n");
            std::abort();
        }
        return std::filesystem::path(scratch) / "murivo.ini";
    }();
    return file;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameValues(const CDataStore& a, const CDataStore& b) {
    return a.m_nFolderCount == b.m_nFolderCount && a.m_folders == b.m_folders &&
           a.m_nIntervalType == b.m_nIntervalType && a.m_bRandom == b.m_bRandom &&
           a.m_bStartOnBooting == b.m_bStartOnBooting && a.m_bSetupOnStart == b.m_bSetupOnStart;
}

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken round trip: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The document alone: what it writes reads back as the same document.
    const std::string once = murivo::IniDocument::Parse(bytes).Serialize();
    Require(murivo::IniDocument::Parse(once).Serialize() == once, "document bytes");

    {
        std::ofstream out(Ini(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    CDataStore loaded(Ini());
    loaded.Load();
    Require(loaded.Save(), "save of loaded values");
    const std::string saved = Read(Ini());

    CDataStore again(Ini());
    again.Load();
    Require(SameValues(loaded, again), "values after save");
    Require(again.Save(), "second save");
    Require(Read(Ini()) == saved, "bytes of second save");
    return 0;
}
