#include <cstring>

#include "settings/ProfileFile.h"

namespace murivo {

std::string DescribeProfileError(const ProfileError& error) {
    std::string text;
    switch (error.kind) {
    case ProfileError::Kind::None:
        return "no error";
    case ProfileError::Kind::NotAFile:
        text = "is not a regular file";
        break;
    case ProfileError::Kind::Unreadable:
        text = "cannot be read";
        break;
    case ProfileError::Kind::TooLarge:
        text = "is too large for a settings file";
        break;
    case ProfileError::Kind::ReadOnly:
        text = "may not be written";
        break;
    case ProfileError::Kind::BadValue:
        text = "cannot hold a value as it is";
        break;
    case ProfileError::Kind::WriteFailed:
        text = "could not be written";
        break;
    }
    if (error.systemError != 0)
        text += std::string(": ") + std::strerror(error.systemError);
    return text;
}

} // namespace murivo
