// PictureReloadName: the name a desktop gets for a picture, on real files.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "TestFolder.h"
#include "platform/linux/PictureReloadName.h"

using murivo::PictureReloadName;
namespace fs = std::filesystem;

namespace {

// What a desktop that took each name would be given next.
std::string Apply(PictureReloadName& name, const std::string& path) {
    const std::string given = name.NameFor(path);
    name.Applied(path, given);
    return given;
}

TEST(PictureReloadNameTest, OnlyNewContentsChangeTheName) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string a = (dir.Path() / "a b.jpg").native();
    const std::string b = (dir.Path() / "b.jpg").native();
    const std::string otherA = dir.Path().native() + "//a b.jpg";
    std::ofstream(a) << "one";
    std::ofstream(b) << "two";

    PictureReloadName name;
    EXPECT_EQ(Apply(name, a), a);
    EXPECT_EQ(Apply(name, a), a) << "unchanged";
    std::ofstream(a, std::ios::app) << " more"; // new size, same inode
    EXPECT_EQ(Apply(name, a), otherA);
    EXPECT_EQ(Apply(name, a), otherA) << "unchanged since";

    // Same size, only the modification time moved.
    struct stat info {};
    ASSERT_EQ(stat(a.c_str(), &info), 0);
    const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 5, info.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    EXPECT_EQ(Apply(name, a), a) << "the spellings alternate";

    // Another file renamed over it: same size and time may come with it, the inode does not.
    const std::string copy = (dir.Path() / "copy.jpg").native();
    fs::copy_file(a, copy);
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    ASSERT_EQ(std::rename(copy.c_str(), a.c_str()), 0);
    EXPECT_EQ(Apply(name, a), otherA);

    // Another picture, then the first again: each is new to the desktop, plain names.
    EXPECT_EQ(Apply(name, b), b);
    EXPECT_EQ(Apply(name, a), a);
}

// Contents rewritten within the second, at the same size: only the nanoseconds tell.
TEST(PictureReloadNameTest, ARewriteWithinTheSameSecondIsNewContents) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string a = (dir.Path() / "a.jpg").native();
    std::ofstream(a) << "one";
    const auto touch = [&](long nanoseconds) {
        const timespec times[2] = {{1767225600, 0}, {1767225600, nanoseconds}};
        return utimensat(AT_FDCWD, a.c_str(), times, 0) == 0;
    };
    ASSERT_TRUE(touch(100));
    PictureReloadName name;
    EXPECT_EQ(Apply(name, a), a);
    std::ofstream(a) << "two"; // the same size
    ASSERT_TRUE(touch(200));
    EXPECT_EQ(Apply(name, a), dir.Path().native() + "//a.jpg");
}

TEST(PictureReloadNameTest, AFailedSetIsTriedAgainUnderTheSameName) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string a = (dir.Path() / "a.jpg").native();
    std::ofstream(a) << "one";
    PictureReloadName name;
    EXPECT_EQ(Apply(name, a), a);
    std::ofstream(a, std::ios::app) << " more";
    EXPECT_EQ(name.NameFor(a), dir.Path().native() + "//a.jpg"); // the desktop refused it
    std::ofstream(a, std::ios::app) << " again";
    // The desktop still holds the plain name with the first contents.
    EXPECT_EQ(Apply(name, a), dir.Path().native() + "//a.jpg");
}

TEST(PictureReloadNameTest, ContentsWrittenWhileTheDesktopReadsComeNextTime) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string a = (dir.Path() / "a.jpg").native();
    std::ofstream(a) << "one";
    PictureReloadName name;
    const std::string given = name.NameFor(a);
    std::ofstream(a, std::ios::app) << " rewritten"; // after the desktop was given the name
    name.Applied(a, given);
    EXPECT_EQ(name.NameFor(a), dir.Path().native() + "//a.jpg")
        << "the desktop may hold the contents from before the rewrite";
}

// After a restart, or with new contents, the desktop's own answer decides: it gets the
// spelling it does not hold, since it may hold old contents under the other.
TEST(PictureReloadNameTest, TheDesktopGetsTheSpellingItDoesNotHold) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string a = (dir.Path() / "a.jpg").native();
    const std::string otherA = dir.Path().native() + "//a.jpg";
    const std::string b = (dir.Path() / "b.jpg").native();
    std::ofstream(a) << "one";
    const struct {
        std::string held;
        std::string expected;
    } cases[] = {
        {a, otherA}, // the plain path, perhaps with contents from before the restart
        {otherA, a}, // the other spelling
        {b, a},      // another picture: the path is new to it
        {"", a},     // it cannot tell: as this process has seen it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        PictureReloadName name;
        int asked = 0;
        const auto held = [&] {
            ++asked;
            return c.held;
        };
        const std::string first = name.NameFor(a, held);
        EXPECT_EQ(first, c.expected);
        name.Applied(a, first);
        // Unchanged since: the same name, without asking.
        EXPECT_EQ(name.NameFor(a, held), first);
        EXPECT_EQ(asked, 1);
        // New contents: asked again. A desktop that did not take the last set (it read the
        // file half written and kept its old copy) still gets the spelling it does not hold.
        std::ofstream(a, std::ios::app) << " more";
        const std::string notFirst = first == a ? otherA : a;
        EXPECT_EQ(name.NameFor(a, [&] { return first; }), notFirst);
        EXPECT_EQ(name.NameFor(a, [&] { return notFirst; }), first);
        EXPECT_EQ(name.NameFor(a, [] { return std::string(); }), notFirst) << "alternates";
    }
}

TEST(PictureReloadNameTest, OtherSpellingNamesTheSameFile) {
    EXPECT_EQ(PictureReloadName::OtherSpelling("/a/b.jpg"), "/a//b.jpg");
    EXPECT_EQ(PictureReloadName::OtherSpelling("/b.jpg"), "//b.jpg");
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string path = (dir.Path() / "바다 #1.jpg").native();
    std::ofstream(path) << "x";
    EXPECT_TRUE(fs::equivalent(path, PictureReloadName::OtherSpelling(path)));
}

} // namespace
