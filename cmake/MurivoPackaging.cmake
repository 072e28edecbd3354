# Installing Murivo as a Linux desktop application (cmake --install) and its Debian package (cpack).
include(GNUInstallDirs)

# The one application id: desktop entry, metainfo and icon names. The entries the program writes
# itself use the same id (kAppId in src/platform/DesktopEntryFile.h), so a user's own entry
# replaces the installed one instead of showing a second Murivo in the menu.
set(MURIVO_APP_ID net.murivo.Murivo)

# Installing and packaging take what the build made; they never start a build themselves, so
# that cpack in the package test cannot rebuild the tree under the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS murivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The executable finds it by its place relative to itself.
install(TARGETS murivo_desktop LIBRARY DESTINATION ${MURIVO_DESKTOP_MODULE_DIR})

# The desktop entry starts the installed executable by its full path, quoted by the desktop
# entry rules whatever the prefix holds; murivo_write_entry fills in the template as --register
# does. The prefix is taken when installing, not when configuring: `cmake --install --prefix` and
# cpack's /usr both differ from the configured one.
set(MURIVO_DESKTOP_OUT ${CMAKE_BINARY_DIR}/install/${MURIVO_APP_ID}.desktop)
install(CODE "
    set(bindir \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${bindir}\")
        set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
    endif()
    execute_process(COMMAND \"$<TARGET_FILE:murivo_write_entry>\" \"\${bindir}/murivo\"
        \"${MURIVO_DESKTOP_OUT}\" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
        TYPE FILE FILES \"${MURIVO_DESKTOP_OUT}\")
")

install(FILES ${CMAKE_SOURCE_DIR}/res/${MURIVO_APP_ID}.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)
install(FILES ${CMAKE_SOURCE_DIR}/res/${MURIVO_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(MURIVO_ICON_THEME ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/res/icons/murivo.svg
    DESTINATION ${MURIVO_ICON_THEME}/scalable/apps RENAME ${MURIVO_APP_ID}.svg)
foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/res/icons/murivo-${size}.png
        DESTINATION ${MURIVO_ICON_THEME}/${size}x${size}/apps RENAME ${MURIVO_APP_ID}.png)
endforeach()

# Debian ships manual pages compressed; -n keeps the name and time out, so builds are reproducible.
# The English page and its Korean translation (man -L ko murivo).
find_program(MURIVO_GZIP gzip)
if(MURIVO_GZIP)
    set(MURIVO_MAN_PAGE ${CMAKE_BINARY_DIR}/install/murivo.1.gz)
    set(MURIVO_MAN_PAGE_KO ${CMAKE_BINARY_DIR}/install/ko/murivo.1.gz)
    add_custom_command(OUTPUT ${MURIVO_MAN_PAGE}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/res/murivo.1
            ${CMAKE_BINARY_DIR}/install/murivo.1
        COMMAND ${MURIVO_GZIP} -9nf ${CMAKE_BINARY_DIR}/install/murivo.1
        DEPENDS ${CMAKE_SOURCE_DIR}/res/murivo.1 VERBATIM)
    add_custom_command(OUTPUT ${MURIVO_MAN_PAGE_KO}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/res/murivo.ko.1
            ${CMAKE_BINARY_DIR}/install/ko/murivo.1
        COMMAND ${MURIVO_GZIP} -9nf ${CMAKE_BINARY_DIR}/install/ko/murivo.1
        DEPENDS ${CMAKE_SOURCE_DIR}/res/murivo.ko.1 VERBATIM)
    add_custom_target(murivo_man_page ALL DEPENDS ${MURIVO_MAN_PAGE} ${MURIVO_MAN_PAGE_KO})
    install(FILES ${MURIVO_MAN_PAGE_KO} DESTINATION ${CMAKE_INSTALL_MANDIR}/ko/man1)
else()
    set(MURIVO_MAN_PAGE ${CMAKE_SOURCE_DIR}/res/murivo.1)
    install(FILES ${CMAKE_SOURCE_DIR}/res/murivo.ko.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ko/man1
        RENAME murivo.1)
endif()
install(FILES ${MURIVO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence as Debian's machine-readable copyright file, and the changelog a native package
# carries, compressed the same way.
install(FILES ${CMAKE_SOURCE_DIR}/res/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/murivo)
if(MURIVO_GZIP)
    set(MURIVO_CHANGELOG ${CMAKE_BINARY_DIR}/install/changelog.gz)
    add_custom_command(OUTPUT ${MURIVO_CHANGELOG}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install
        COMMAND ${MURIVO_GZIP} -9nc ${CMAKE_SOURCE_DIR}/res/debian/changelog > ${MURIVO_CHANGELOG}
        DEPENDS ${CMAKE_SOURCE_DIR}/res/debian/changelog)
    add_custom_target(murivo_changelog ALL DEPENDS ${MURIVO_CHANGELOG})
    install(FILES ${MURIVO_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/murivo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Murivo developers")
set(CPACK_PACKAGE_CONTACT "Murivo developers <developers@murivo.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray utility that changes the desktop wallpaper")
# Lines of at most 79 characters, as the control file's extended description wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Murivo lives in the notification area and changes the desktop wallpaper by\n\
itself, from the JPEG and BMP pictures beneath the folders you name, in order\n\
or shuffled, at an interval from one second to 24 hours.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://murivo.example.com/")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The libraries the executable links come from dpkg-shlibdeps. Qt loads its platform plugin
# (xcb) at run time, which no linker record shows; the Korean texts need a Korean font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The Wayland platform plugin: on a desktop without Xwayland Qt needs it to start at all. Qt's
# readers of WebP and other types, for the plain X11 desktop when [Platform] Extensions names them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum, qt6-wayland, qt6-image-formats-plugins")
include(CPack)
