#pragma once

#include <QIcon>
#include <memory>

namespace murivo {

// Icon 134, the picture the notification area shows: the 32×32 image with the larger sizes of
// the same drawing, from the program's resources. Null when none of them can be read.
std::unique_ptr<QIcon> LoadTrayIconImage();

} // namespace murivo
