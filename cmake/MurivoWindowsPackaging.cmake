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

# CPack's NSIS script asks for elevation, so a user without the rights cannot install at all, and
# installs for one user into "My Documents". Ours asks for the highest rights the user has: with
# them it installs for all users into Program Files as before; without them (a standard user, or
# /CurrentUser on the command line) for the current user into %LOCALAPPDATA%\Programs, with the
# Start-menu entry and the uninstall entry of that user. Its uninstaller removes a per-user
# installation for that user. Made from the script of the CMake in use, so it follows it.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in MURIVO_NSIS_TEMPLATE)
function(murivo_nsis_replace old new)
    string(FIND "${MURIVO_NSIS_TEMPLATE}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "CPack's NSIS.template.in has no \"${old}\": check the per-user installation")
    endif()
    string(REPLACE "${old}" "${new}" replaced "${MURIVO_NSIS_TEMPLATE}")
    set(MURIVO_NSIS_TEMPLATE "${replaced}" PARENT_SCOPE)
endfunction()
murivo_nsis_replace("RequestExecutionLevel admin" "RequestExecutionLevel highest")
murivo_nsis_replace("!include \"MUI.nsh\"" "!include \"MUI.nsh\"\n  !include \"FileFunc.nsh\"")
murivo_nsis_replace("StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
    "StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"")
murivo_nsis_replace("    StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"\n"
    "    StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"\n\n  \${GetParameters} $R0\n  ClearErrors\n  \${GetOptions} $R0 \"/CurrentUser\" $R1\n  IfErrors 0 done\n")
murivo_nsis_replace("Function un.onInit\n"
    "Function un.onInit\n  StrLen $R1 \"$LOCALAPPDATA\\Programs\"\n  StrCpy $R2 \"$INSTDIR\" $R1\n  StrCmp $R2 \"$LOCALAPPDATA\\Programs\" done\n")
file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in "${MURIVO_NSIS_TEMPLATE}")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
include(CPack)
