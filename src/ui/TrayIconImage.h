#pragma once

#include <QIcon>
#include <memory>

namespace murivo {

// The program's icon from its resources, every size drawn (16 to 256 px): the window icon of
// every window and the tray icon's pictures.
QIcon ProgramIcon();

// Icon 134, the picture the notification area shows: the program's icon under its name in the
// desktop's icon theme where the theme has it (a StatusNotifier host then draws it from the theme
// at its own size), else the pictures above. Null when none of them can be read.
std::unique_ptr<QIcon> LoadTrayIconImage();

} // namespace murivo
