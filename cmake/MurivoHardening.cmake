# Debian's hardening, as dpkg-buildflags gives it with every hardening feature on: the stack
# protector, the fortified C library calls, format checks, relocations read-only and bound at
# start. Only the flags that harden: the build type keeps choosing optimisation and debug
# information. Only for the optimised builds, since _FORTIFY_SOURCE needs optimisation and the
# sanitizer build (type None) brings checks of its own.
find_program(MURIVO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT MURIVO_DPKG_BUILDFLAGS)
    return()
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${MURIVO_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-ffile-prefix-map=.*)$")
    set(MURIVO_HARDENING_${kind} ${flags})
endforeach()
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${optimised}:${MURIVO_HARDENING_CPPFLAGS};${MURIVO_HARDENING_CXXFLAGS}>")
add_link_options("$<${optimised}:${MURIVO_HARDENING_LDFLAGS}>")
