# Shipping the Windows program with cpack in the Windows build folder:
#   murivo-<version>-win64.zip        portable: murivo.exe and README.txt; murivo.ini is created
#                                     beside the executable
#   murivo-<version>-win64-setup.exe  NSIS installer (Debian's nsis builds it on Linux)

# Packaging takes what the build made and never starts a build itself.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS murivo RUNTIME DESTINATION .)
set(MURIVO_VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/res/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME Murivo)
set(CPACK_PACKAGE_VENDOR Murivo)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Changes the desktop wallpaper from the notification area")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Murivo)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Murivo)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME murivo-${PROJECT_VERSION}-win64)
# The generator's own file name: the installer carries "-setup".
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/MurivoWindowsCPackOptions.cmake)

set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/murivo.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/murivo.ico)
# The installer's version resource wants four numbers.
set(CPACK_MURIVO_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
# Our own script (cmake/nsis/NSIS.template.in): installation for all users or for the current
# one, the running program ended first, the shortcuts to the executable in the installation's
# root, Korean and English pages and items.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
include(CPack)
