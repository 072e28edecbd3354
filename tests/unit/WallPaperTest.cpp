#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "FakeWallpaperSetter.h"
#include "TestFolder.h"
#include "rotation/ListShuffle.h"
#include "rotation/WallPaper.h"

using murivo::FakeWallpaperSetter;

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<fs::path>;

// The folder's own listing order, which the scan must keep.
Paths Listing(const fs::path& folder) {
    Paths names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path());
    return names;
}

TEST(PictureName, FollowsTheLastDotRule) {
    std::map<std::string, bool> cases = {
        {"a.JPG", true},       {"x.y.bmp", true}, {"..jpg", true},      {"a.Bmp", true},
        {".jpg", false},       {"a.jpeg", false}, {"a.jpg.txt", false}, {"a.", false},
        {"noext", false},      {".bmp", false},   {"a.jp", false},      {"a.jpgx", false},
        {"\xFF\xFE.jpg", true}};
#ifdef _WIN32
    // Names are UTF-8 there: bytes that are not cannot name a file.
    cases.erase("\xFF\xFE.jpg");
    cases["\xEA\xB0\x80.jpg"] = true;
#endif
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CWallPaper::IsPictureName(name), expected) << name;
}

// The extensions the settings name, for one test; the scan's own ones come back after it.
class PictureExtensions : public ::testing::Test {
protected:
    void TearDown() override { CWallPaper::SetPictureExtensions({"jpg", "bmp"}); }
};

TEST_F(PictureExtensions, TheNamedOnesAreTakenInAnyCaseAndNoOthers) {
    CWallPaper::SetPictureExtensions({"jpg", "jpeg", "png", "webp"});
    const std::map<std::string, bool> cases = {
        {"a.JPG", true},  {"b.jpeg", true},    {"c.PnG", true}, {"d.webp", true},
        {"e.bmp", false}, {"f.gif", false},    {".png", false}, {"g.webpx", false},
        {"h.pn", false},  {"i.png.txt", false}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CWallPaper::IsPictureName(name), expected) << name;

    TestFolder dir;
    for (const auto& [name, taken] : cases)
        dir.Write(fs::path("root") / name);
    CWallPaper list;
    list.AddFolder(dir / "root");
    std::set<std::string> found;
    for (const fs::path& file : list.Files())
        found.insert(file.filename().string());
    EXPECT_EQ(found, (std::set<std::string>{"a.JPG", "b.jpeg", "c.PnG", "d.webp"}));
}

TEST_F(PictureExtensions, AnEmptyListKeepsTheOnesBefore) {
    CWallPaper::SetPictureExtensions({});
    EXPECT_EQ(CWallPaper::PictureExtensions(), (std::vector<std::string>{"jpg", "bmp"}));
    EXPECT_TRUE(CWallPaper::IsPictureName("a.bmp"));
}

TEST(Scan, TakesPicturesDepthFirstInListingOrder) {
    TestFolder dir;
    for (const char* name : {"b.BMP", "a.jpg", "c.jpeg", ".jpg", "d.txt"})
        dir.Write(fs::path("root") / name);
    dir.Write("root/s.jpg/e.jpg");
    CWallPaper list;
    EXPECT_TRUE(list.AddFolder(dir / "root"));

    Paths expected;
    for (const fs::path& entry : Listing(dir / "root")) {
        std::string name = entry.filename().string();
        if (name == "s.jpg")
            expected.push_back(entry / "e.jpg");
        else if (name == "b.BMP" || name == "a.jpg")
            expected.push_back(entry);
    }
    EXPECT_EQ(list.Files(), expected);
    EXPECT_EQ(list.Current(), 0);
}

TEST(Scan, AppendsAgainAndResetsThePosition) {
    TestFolder dir;
    dir.Write("root/x.jpg");
    dir.Write("root/sub/y.jpg");
    FakeWallpaperSetter setter;
    CWallPaper list;
    list.AddFolder(dir / "root");
    list.NextWallPaper();
    EXPECT_EQ(list.Current(), 1);
    list.AddFolder(dir / "root/sub");
    EXPECT_EQ(list.Current(), 0);
    list.AddFolder(dir / "root");
    EXPECT_EQ(list.Files().size(), 5u);
    Paths files = list.Files();
    EXPECT_EQ(std::count(files.begin(), files.end(), dir / "root/sub/y.jpg"), 3);
    EXPECT_TRUE(list.AddFolder(dir / "missing"));
    EXPECT_EQ(list.Files().size(), 5u);
}

TEST(Scan, LinksAreEnteredButLoopsEnd) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a right that Windows users do not have by default";
#endif
    TestFolder dir;
    dir.Write("root/a/pic.jpg");
    dir.Write("elsewhere/far.bmp");
    fs::create_directory_symlink(dir / "root", dir / "root/a/back-to-root");
    fs::create_directory_symlink(dir / "root/a", dir / "root/a/self");
    fs::create_directory_symlink(dir / "elsewhere", dir / "root/a/away");
    CWallPaper list;
    list.AddFolder(dir / "root");
    Paths found = list.Files();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Paths{dir / "root/a/away/far.bmp", dir / "root/a/pic.jpg"}));
}

TEST(Scan, EachFolderIsEnteredOncePerScan) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a right that Windows users do not have by default";
#endif
    // Two links per level to the next level: 2^18 paths lead to the deepest folder.
    TestFolder dir;
    constexpr int kLevels = 18;
    Paths expected;
    for (int level = 0; level < kLevels; ++level) {
        const fs::path folder = dir / ("L" + std::to_string(level));
        expected.push_back(dir.Write(folder / "p.jpg"));
        if (level + 1 < kLevels) {
            const fs::path next = dir / ("L" + std::to_string(level + 1));
            fs::create_directory_symlink(next, folder / "a");
            fs::create_directory_symlink(next, folder / "b");
        }
    }
    CWallPaper list;
    list.AddFolder(dir / "L0");
    ASSERT_EQ(list.Count(), static_cast<size_t>(kLevels));
    // Each level's picture once.
    Paths found;
    for (const fs::path& path : list.Files())
        found.push_back(fs::canonical(path));
    std::sort(found.begin(), found.end());
    for (fs::path& path : expected)
        path = fs::canonical(path);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST(Scan, OnlyRegularFilesArePictures) {
#ifdef _WIN32
    GTEST_SKIP() << "no pipes, sockets or devices among Windows files";
#else
    TestFolder dir;
    const fs::path root = dir.Mkdir("root");
    dir.Write("root/real.jpg");
    fs::create_symlink(root / "real.jpg", root / "link.jpg");
    ASSERT_EQ(mkfifo((root / "fifo.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "device.bmp");
    fs::create_symlink(root / "fifo.jpg", root / "to-fifo.jpg");
    CWallPaper list;
    list.AddFolder(root);
    Paths found = list.Files();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Paths{root / "link.jpg", root / "real.jpg"}));

    // A file that turned into a pipe after the scan is never handed to the desktop.
    FakeWallpaperSetter setter;
    fs::remove(root / "real.jpg");
    ASSERT_EQ(mkfifo((root / "real.jpg").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    for (const char* name : {"real.jpg", "fifo.jpg", "device.bmp", "gone.jpg"})
        EXPECT_FALSE(CWallPaper::ApplyWallPaper(root / name)) << name;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(setter.applied.empty());
    EXPECT_NE(said.find((root / "real.jpg").string() + ": not a regular file"), std::string::npos)
        << said;
    dir.Write("root/ok.jpg");
    EXPECT_TRUE(CWallPaper::ApplyWallPaper(root / "ok.jpg"));
    EXPECT_EQ(setter.applied, Paths{root / "ok.jpg"});
#endif
}

TEST(Scan, UnreadableFolderAddsNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "folders have no POSIX permissions there";
#else
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
#endif
    TestFolder dir;
    dir.Write("root/ok.jpg");
    dir.Write("root/locked/hidden.jpg");
    fs::permissions(dir / "root/locked", fs::perms::none);
    CWallPaper list;
    list.AddFolder(dir / "root");
    EXPECT_EQ(list.Files(), Paths{dir / "root/ok.jpg"});
}

TEST(Scan, HostileNamesAreKeptAsTheyAre) {
    TestFolder dir;
#ifdef _WIN32
    // Quotes, line breaks and bytes that are not UTF-8 cannot be in a Windows file name.
    const std::vector<std::string> names = {"$(touch PWNED).jpg", "a;b'c&d%PATH%.jpg", "-rf.bmp",
                                            "\xEA\xB0\x80 \xEB\x82\x98.jpg", " .jpg"};
#else
    const std::vector<std::string> names = {"$(touch PWNED).jpg", "a;b'c\".jpg",        "-rf.bmp",
                                            "line\nbreak.jpg",    "\xFF\xFE bytes.jpg", " .jpg"};
#endif
    for (const auto& name : names)
        dir.Write(fs::path("root") / name);
    CWallPaper list;
    list.AddFolder(dir / "root");
    Paths found = list.Files();
    Paths expected;
    for (const auto& name : names)
        expected.push_back(dir / "root" / name);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST(Scan, PathBeyondThePlatformLimitIsSkipped) {
    TestFolder dir;
#ifdef _WIN32
    // Past 260 characters a path must be written in its \\?\ form; the scan stops there.
    std::string segment(150, 'd');
    std::wstring deep = L"\\\\?\\" + dir.Path().wstring();
    for (int i = 0; i < 2; ++i) {
        deep += L"\\" + std::wstring(segment.begin(), segment.end());
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    HANDLE file = CreateFileW((deep + L"\\deep.jpg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
#else
    // Build the chain one level at a time: the full path no longer fits in one system call.
    std::string segment(200, 'd');
    int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(mkdirat(fd, segment.c_str(), 0755), 0);
        int next = openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    close(openat(fd, "deep.jpg", O_CREAT | O_WRONLY, 0644));
    close(fd);
#endif
    dir.Write(fs::path(segment) / "near.jpg");
    CWallPaper list;
    list.AddFolder(dir.Path());
    EXPECT_EQ(list.Files(), Paths{dir / segment / "near.jpg"});
}

class Stepping : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"X.jpg", "Y.jpg", "Z.jpg"})
            dir.Write(fs::path("root") / name);
        list.AddFolder(dir / "root");
        order = list.Files();
    }
    TestFolder dir;
    FakeWallpaperSetter setter;
    CWallPaper list;
    Paths order;
};

TEST_F(Stepping, NextStartsAtTheSecondAndWraps) {
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list.NextWallPaper());
    EXPECT_EQ(setter.applied, (Paths{order[1], order[2], order[0], order[1]}));
}

TEST_F(Stepping, PrevAfterAScanAppliesTheLast) {
    EXPECT_TRUE(list.PrevWallPaper());
    EXPECT_TRUE(list.PrevWallPaper());
    EXPECT_EQ(setter.applied, (Paths{order[2], order[1]}));
}

TEST_F(Stepping, EachStepNamesThePictureAfterItAsNext) {
    list.PrefetchNext();
    list.NextWallPaper();
    list.NextWallPaper();
    list.PrevWallPaper();
    list.PrevWallPaper();
    list.PrevWallPaper();
    // After a scan index 1 comes next; after each step the entry after the new position does,
    // wrapping at the end, whichever way the step went.
    EXPECT_EQ(setter.prefetched,
              (Paths{order[1], order[2], order[0], order[2], order[1], order[0]}));
    EXPECT_EQ(setter.applied, (Paths{order[1], order[2], order[1], order[0], order[2]}));
}

TEST_F(Stepping, AFailedApplyStillMoves) {
    setter.succeed = false;
    list.NextWallPaper();
    setter.succeed = true;
    list.NextWallPaper();
    EXPECT_EQ(setter.applied, (Paths{order[1], order[2]}));
    EXPECT_EQ(list.Current(), 2);
}

TEST(SteppingEdges, OneEntryAndEmptyList) {
    TestFolder dir;
    dir.Write("one/only.bmp");
    FakeWallpaperSetter setter;
    CWallPaper single;
    single.AddFolder(dir / "one");
    single.NextWallPaper();
    single.PrevWallPaper();
    single.NextWallPaper();
    EXPECT_EQ(setter.applied, Paths(3, dir / "one/only.bmp"));

    EXPECT_EQ(setter.prefetched, Paths(3, dir / "one/only.bmp"));

    CWallPaper empty;
    empty.PrefetchNext();
    EXPECT_EQ(setter.prefetched.size(), 3u);
    EXPECT_FALSE(empty.NextWallPaper());
    EXPECT_FALSE(empty.PrevWallPaper());
    EXPECT_FALSE(empty.Shuffle());
    EXPECT_EQ(setter.applied.size(), 3u);
    EXPECT_EQ(empty.Current(), 0);
}

TEST(SteppingEdges, ClearEmptiesTheList) {
    TestFolder dir;
    dir.Write("r/a.jpg");
    dir.Write("r/b.jpg");
    FakeWallpaperSetter setter;
    CWallPaper list;
    list.AddFolder(dir / "r");
    list.NextWallPaper();
    list.Clear();
    EXPECT_TRUE(list.Files().empty());
    EXPECT_EQ(list.Current(), 0);
    EXPECT_FALSE(list.NextWallPaper());
}

TEST(Shuffle, IsAPermutationThatKeepsDuplicatesAndPosition) {
    TestFolder dir;
    dir.Write("a/A.jpg");
    dir.Write("b/B.jpg");
    FakeWallpaperSetter setter;
    CWallPaper list;
    list.AddFolder(dir / "a");
    list.AddFolder(dir / "a");
    list.AddFolder(dir / "b");
    list.NextWallPaper();
    ASSERT_TRUE(list.Shuffle());
    Paths sorted = list.Files();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Paths{dir / "a/A.jpg", dir / "a/A.jpg", dir / "b/B.jpg"}));
    EXPECT_EQ(list.Current(), 1);
}

TEST(Shuffle, TwoShufflesInTheSameSecondDrawAlike) {
    TestFolder dir;
    for (int i = 0; i < 50; ++i)
        dir.Write("r/" + std::to_string(i) + ".jpg");
    // Retry when the clock's second turned between the two shuffles.
    for (int attempt = 0; attempt < 5; ++attempt) {
        CWallPaper first, second;
        first.AddFolder(dir / "r");
        second.AddFolder(dir / "r");
        ASSERT_EQ(first.Files(), second.Files());
        std::time_t before = std::time(nullptr);
        first.Shuffle();
        second.Shuffle();
        if (std::time(nullptr) != before)
            continue;
        EXPECT_EQ(first.Files(), second.Files());
        EXPECT_NE(first.Files(), Listing(dir / "r")); // 50! orders: equal means no shuffle
        return;
    }
    FAIL() << "the second kept turning";
}

using Entries = std::vector<std::uint64_t>;

// How often each order of {0, 1, 2} comes up over `seeds` seeds, and how often some entry stays
// in its place.
struct ThreeEntryDraws {
    std::map<Entries, int> orders;
    int withAFixedPoint = 0;
};

template <typename Shuffle> ThreeEntryDraws DrawThreeEntries(int seeds, Shuffle shuffle) {
    ThreeEntryDraws draws;
    for (int seed = 0; seed < seeds; ++seed) {
        Entries entries{0, 1, 2};
        shuffle(entries, static_cast<unsigned int>(seed));
        ++draws.orders[entries];
        if (entries[0] == 0 || entries[1] == 1 || entries[2] == 2)
            ++draws.withAFixedPoint;
    }
    return draws;
}

// Every one of the 6 orders comes up about equally often (a shuffle that never leaves an entry in
// place has only 2; one that swaps with any entry favours some), and an entry may stay in place.
TEST(Shuffle, FisherYatesGivesEveryOrderAlike) {
    constexpr int kSeeds = 60000;
    const ThreeEntryDraws draws = DrawThreeEntries(kSeeds, [](Entries& entries, unsigned int seed) {
        murivo::ShuffleFisherYates(entries, seed);
    });
    ASSERT_EQ(draws.orders.size(), 6u);
    for (const auto& [order, count] : draws.orders) {
        // 10000 expected; the standard deviation is about 91.
        EXPECT_GT(count, 9500) << order[0] << order[1] << order[2];
        EXPECT_LT(count, 10500) << order[0] << order[1] << order[2];
    }
    EXPECT_GT(draws.withAFixedPoint, 0);
}

TEST(Shuffle, RandDrawsGiveEveryOrderToo) {
    const ThreeEntryDraws draws = DrawThreeEntries(
        600, [](Entries& entries, unsigned int seed) { murivo::ShuffleWithRand(entries, seed); });
    EXPECT_EQ(draws.orders.size(), 6u);
    EXPECT_GT(draws.withAFixedPoint, 0);
}

// Lists up to 32768 entries keep the rand() draws (and so the order an older Murivo gave them for
// the same second); one entry more takes Fisher-Yates.
// 4096 pictures in 64 folders, made once for the long-list tests: Wine takes time proportional to
// a folder's size to create a file in it. The long lists are the folder added over and over:
// under Wine, making and removing the files costs far more than listing them again.
class LongShuffle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TestFolder>();
        for (int i = 0; i < 4096; ++i)
            s_dir->Write("r/" + std::to_string(i % 64) + "/" + std::to_string(i) + ".jpg");
        s_dir->Write("one/last.jpg");
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    // `copies` times the 4096 pictures, and the one more when asked.
    static void Fill(CWallPaper& list, int copies, bool oneMore = false) {
        for (int c = 0; c < copies; ++c)
            list.AddFolder(*s_dir / "r");
        if (oneMore)
            list.AddFolder(*s_dir / "one");
    }
    static inline std::unique_ptr<TestFolder> s_dir;
};

TEST_F(LongShuffle, LongListsArePermutationsToo) {
    // 32768 entries is the largest list for the rand() draws; 49152 takes the wider generator.
    for (int copies : {8, 12}) {
        CWallPaper list;
        Fill(list, copies);
        Paths before = list.Files();
        ASSERT_TRUE(list.Shuffle());
        Paths after = list.Files();
        EXPECT_NE(after, before);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << copies;
    }
}

TEST_F(LongShuffle, TheRandDrawsEndAt32768Entries) {
    constexpr std::uint64_t kSeed = 1767225600; // a second in 2026
    for (const bool oneMore : {false, true}) {
        CWallPaper list;
        Fill(list, 8, oneMore);
        const Paths before = list.Files();
        ASSERT_EQ(before.size(), oneMore ? 32769u : 32768u);
        ASSERT_TRUE(list.Shuffle(kSeed));

        Entries order(before.size());
        std::iota(order.begin(), order.end(), 0);
        if (oneMore)
            murivo::ShuffleFisherYates(order, kSeed);
        else
            murivo::ShuffleWithRand(order, static_cast<unsigned int>(kSeed));
        Paths expected;
        for (const std::uint64_t index : order)
            expected.push_back(before[index]);
        EXPECT_TRUE(list.Files() == expected) << before.size() << " entries";
    }
}

} // namespace

namespace {

// Four pictures and two monitors, the primary on the right.
class EachMonitorStepping : public ::testing::Test {
protected:
    using Shown = std::vector<murivo::MonitorPicture>;

    void SetUp() override {
        for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg"})
            dir.Write(fs::path("root") / name);
        list.AddFolder(dir / "root");
        order = list.Files();
        setter.monitors = {{"left", 0, 0, 1920, 1080, false}, {"right", 1920, 0, 1920, 1080, true}};
        CWallPaper::SetEachMonitor(true);
    }
    Shown Pair(size_t onRight, size_t onLeft) const {
        return {{"right", order[onRight]}, {"left", order[onLeft]}};
    }
    TestFolder dir;
    FakeWallpaperSetter setter;
    CWallPaper list;
    Paths order;
};

TEST_F(EachMonitorStepping, EveryMonitorTakesTheNextPictureAndStepsMoveByTheirCount) {
    EXPECT_TRUE(list.NextWallPaper());
    EXPECT_TRUE(list.NextWallPaper());
    EXPECT_TRUE(list.NextWallPaper());
    EXPECT_TRUE(list.PrevWallPaper());
    EXPECT_EQ(setter.appliedEach,
              (std::vector<Shown>{Pair(1, 2), Pair(3, 0), Pair(1, 2), Pair(3, 0)}));
    EXPECT_TRUE(setter.applied.empty());
    // A single picture made ready ahead would never be shown.
    list.PrefetchNext();
    EXPECT_TRUE(setter.prefetched.empty());
}

TEST_F(EachMonitorStepping, OffOrWithoutMonitorsOnePictureGoesOnAsBefore) {
    CWallPaper::SetEachMonitor(false);
    list.NextWallPaper();
    CWallPaper::SetEachMonitor(true);
    setter.monitors.clear();
    list.NextWallPaper();
    list.PrevWallPaper();
    EXPECT_EQ(setter.applied, (Paths{order[1], order[2], order[1]}));
    EXPECT_TRUE(setter.appliedEach.empty());
}

TEST_F(EachMonitorStepping, AMonitorWhosePictureIsGoneKeepsItsOwn) {
    fs::remove(order[2]);
    list.NextWallPaper();
    fs::remove(order[1]);
    list.NextWallPaper();
    list.NextWallPaper();
    // The third step had nothing to show on either monitor: nothing is asked of the desktop.
    EXPECT_EQ(setter.appliedEach, (std::vector<Shown>{{{"right", order[1]}}, Pair(3, 0)}));
}

TEST_F(EachMonitorStepping, AMonitorAddedCountsFromTheNextStep) {
    list.NextWallPaper();
    setter.monitors.push_back({"third", 3840, 0, 1920, 1080, false});
    list.NextWallPaper();
    ASSERT_EQ(setter.appliedEach.size(), 2u);
    EXPECT_EQ(setter.appliedEach.back(),
              (Shown{{"right", order[3]}, {"left", order[0]}, {"third", order[1]}}));
}

} // namespace

namespace {

std::string BmpHeader(std::int32_t width, std::int32_t height) {
    std::string bytes = "BM";
    for (std::uint32_t value : {0u, 0u, 54u, 40u, static_cast<std::uint32_t>(width),
                                static_cast<std::uint32_t>(height)}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    return bytes + std::string(28, '\0');
}

bool WaitForShapes(const CWallPaper& list) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!list.ShapesRead()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(EachMonitorShapes, UprightMonitorsTakePortraitPicturesAndTheOthersLandscapeOnes) {
    TestFolder dir;
    for (const char* name : {"w1.bmp", "w2.bmp", "w3.bmp"})
        dir.Write(fs::path("root") / name, BmpHeader(40, 30));
    for (const char* name : {"t1.bmp", "t2.bmp"})
        dir.Write(fs::path("root") / name, BmpHeader(30, 40));
    FakeWallpaperSetter setter;
    CWallPaper list;
    list.AddFolder(dir / "root");
    setter.monitors = {{"main", 0, 0, 1920, 1080, true}, {"side", 1920, 0, 1080, 1920, false}};
    CWallPaper::SetEachMonitor(true);
    // The first step does not wait for the headers.
    list.NextWallPaper();
    ASSERT_TRUE(WaitForShapes(list));
    setter.appliedEach.clear();
    for (int step = 0; step < 4; ++step)
        list.NextWallPaper();
    std::set<fs::path> onMain;
    std::set<fs::path> onSide;
    for (const auto& shown : setter.appliedEach) {
        ASSERT_EQ(shown.size(), 2u);
        onMain.insert(shown[0].picture.filename());
        onSide.insert(shown[1].picture.filename());
    }
    EXPECT_EQ(onMain, (std::set<fs::path>{"w1.bmp", "w2.bmp", "w3.bmp"}));
    EXPECT_EQ(onSide, (std::set<fs::path>{"t1.bmp", "t2.bmp"}));

    // Turned upright, the main monitor walks the portrait pictures too, from the next step.
    std::swap(setter.monitors[0].width, setter.monitors[0].height);
    list.NextWallPaper();
    for (const auto& each : setter.appliedEach.back())
        EXPECT_EQ(each.picture.filename().string()[0], 't') << each.monitor;
}

} // namespace
