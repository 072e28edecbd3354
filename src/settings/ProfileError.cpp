#include <cstring>

#include "settings/ProfileFile.h"

namespace murivo {

std::string DescribeProfileError(const ProfileError& error) {
    std::string text;
    switch (error.kind) {
    case ProfileError::Kind::kNone:
        return "no error";
    case ProfileError::Kind::kNotAFile:
        text = "is not a regular file";
        break;
    case ProfileError::Kind::kUnreadable:
        text = "cannot be read";
        break;
    case ProfileError::Kind::kTooLarge:
        text = "is too large for a settings file";
        break;
    case ProfileError::Kind::kReadOnly:
        text = "may not be written";
        break;
    case ProfileError::Kind::kBadValue:
        text = "cannot hold a value as it is";
        break;
    case ProfileError::Kind::kWriteFailed:
        text = "could not be written";
        break;
    }
    if (error.systemError != 0)
        text += std::string(": ") + std::strerror(error.systemError);
    return text;
}

} // namespace murivo
