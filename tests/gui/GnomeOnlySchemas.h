#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>

namespace murivo {

// Under `root`, a data folder (for XDG_DATA_DIRS) whose compiled schemas hold GNOME's background
// and nothing else: Cinnamon's and MATE's are missing there.
inline std::string GnomeOnlyDataDir(const std::string& root) {
    namespace fs = std::filesystem;
    const std::string dir = root + "/gnome-only/glib-2.0/schemas";
    fs::create_directories(dir);
    for (const char* file :
         {"org.gnome.desktop.background.gschema.xml", "org.gnome.desktop.enums.xml"})
        fs::copy_file(fs::path("/usr/share/glib-2.0/schemas") / file, fs::path(dir) / file);
    QProcess compile;
    compile.start("glib-compile-schemas", {QString::fromStdString(dir)});
    EXPECT_TRUE(compile.waitForFinished(30'000));
    EXPECT_EQ(compile.exitCode(), 0) << compile.readAllStandardError().toStdString();
    return root + "/gnome-only";
}

} // namespace murivo
