// Paths longer than one system call takes (platform/linux/LongPath.cpp): the scan lists files in
// folders up to the path limit, whose own paths may pass it; such a picture is still a picture.
#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFolder.h"
#include "platform/PictureFolderScan.h"
#include "platform/linux/LongPath.h"

namespace {

// Makes folders of 200-character names below `root` until the path is at least `length` long;
// the deepest folder's path.
std::string DeepFolder(const std::string& root, std::size_t length) {
    std::string path = root;
    int folder = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string name(200, 'd');
    while (path.size() < length && folder >= 0) {
        mkdirat(folder, name.c_str(), 0700);
        const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = next;
        path += "/" + name;
    }
    close(folder);
    return path;
}

// Creates a file or a FIFO there through descriptors, as a long path cannot be passed at once.
void Make(const std::string& folder, const char* name, bool fifo) {
    const int dir = murivo::OpenAnyLength(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    if (fifo) {
        ASSERT_EQ(mkfifoat(dir, name, 0600), 0);
    } else {
        const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "picture", 7), 7);
        close(fd);
    }
    close(dir);
}

TEST(LongPath, APictureIsFoundWhateverTheLengthOfItsPath) {
    TestFolder dir;
    for (std::size_t length : {std::size_t{PATH_MAX} - 100, std::size_t{2 * PATH_MAX + 10}}) {
        SCOPED_TRACE(length);
        const std::string folder = DeepFolder(dir.Path().native(), length);
        Make(folder, "a.jpg", false);
        Make(folder, "pipe.jpg", true);
        const std::string picture = folder + "/a.jpg";
        ASSERT_GE(picture.size(), length);

        bool found = false;
        EXPECT_TRUE(murivo::IsRegularFile(picture, found));
        EXPECT_TRUE(found);
        EXPECT_FALSE(murivo::IsRegularFile(folder + "/pipe.jpg", found));
        EXPECT_TRUE(found);
        EXPECT_FALSE(murivo::IsRegularFile(folder + "/missing.jpg", found));
        EXPECT_FALSE(found);

        const int fd = murivo::OpenAnyLength(picture, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char bytes[16] = {};
        EXPECT_EQ(read(fd, bytes, sizeof bytes), 7);
        EXPECT_EQ(std::string(bytes), "picture");
        close(fd);
    }
    // A relative path of a folder that does not exist, beyond the limit.
    bool found = true;
    EXPECT_FALSE(murivo::IsRegularFile(std::string(PATH_MAX, 'x') + "/a.jpg", found));
    EXPECT_FALSE(found);
}

} // namespace
