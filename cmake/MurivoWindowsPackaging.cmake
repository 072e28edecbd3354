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

# A Start-menu entry "Murivo" for murivo.exe.
set(CPACK_PACKAGE_EXECUTABLES murivo Murivo)
set(CPACK_NSIS_DISPLAY_NAME Murivo)
set(CPACK_NSIS_PACKAGE_NAME Murivo)
set(CPACK_NSIS_INSTALLED_ICON_NAME murivo.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/murivo.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/murivo.ico)
# A 64-bit installer like the program (Debian's nsis has the amd64 stubs): Wine without its
# 32-bit part runs it too.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# 64-bit Program Files; for every user when run with the rights for it, else for the current one.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# Before the files go: the AppID keys (through the program itself) and the Run value of both
# hives. The user's murivo.ini stays, in %APPDATA% or beside the executable (the folder then
# stays with it).
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  ExecWait '\\\"$INSTDIR\\\\murivo.exe\\\" /Unregister'
  DeleteRegValue HKLM 'SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run' 'Murivo'
  DeleteRegValue HKCU 'SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run' 'Murivo'
")
include(CPack)
