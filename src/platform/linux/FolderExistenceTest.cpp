/*
 * Tests whether folders exist, remembering a missing parent so that further folders directly under
 * it are answered without a system call.
 */
#include "settings/FolderExistenceTest.h"

#include <cerrno>
#include <unistd.h>

namespace murivo {

namespace {

// access() walks the path as stat() would, without filling in a result.
bool PathExists(std::string_view path) {
    char buffer[4096];
    if (path.size() >= sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    path.copy(buffer, path.size());
    buffer[path.size()] = '\0';
    return access(buffer, F_OK) == 0;
}

} // namespace

bool FolderExistenceTest::Exists(std::string_view folder) {
    const size_t slash = folder.rfind('/');
    const std::string_view parent =
        slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash);
    if (!parent.empty() && parent == m_missingParent)
        return false;
    if (PathExists(folder))
        return true;
    // After /p/a fails, a failing /p/b has /p checked; if that is missing, /p/c is refused at
    // once. errno is read again because the parent's check overwrites it: only ENOENT counts, not
    // a denied access.
    if (errno == ENOENT && !parent.empty() && parent == m_lastFailedParent && !PathExists(parent) &&
        errno == ENOENT)
        m_missingParent = parent;
    m_lastFailedParent = parent;
    return false;
}

} // namespace murivo
