# Adds the program's Windows resources (manifest, registry script 103, icons, strings, version
# information) to an executable.
function(murivo_add_windows_resources target)
    # The version as a header: windres loses the quotes of a string given with -D.
    set(generated ${PROJECT_BINARY_DIR}/generated)
    file(CONFIGURE OUTPUT ${generated}/MurivoVersion.rc.h CONTENT
"#define MURIVO_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define MURIVO_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define MURIVO_VERSION_PATCH ${PROJECT_VERSION_PATCH}
#define MURIVO_VERSION_TEXT \"${PROJECT_VERSION}\"
")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res/murivo.rc)
    target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${generated}>)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/res/murivo.rc APPEND PROPERTY OBJECT_DEPENDS
        ${PROJECT_SOURCE_DIR}/res/murivo.manifest ${PROJECT_SOURCE_DIR}/res/murivo.rgs
        ${PROJECT_SOURCE_DIR}/res/murivo.ico ${generated}/MurivoVersion.rc.h)
endfunction()
