# One set of warnings for every program, library and test of ours, on
# every platform; the test command's builds make them errors.
option(PORTALIX_WARNINGS_AS_ERRORS "Fail the build on any warning" OFF)
set(PORTALIX_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow)
if(PORTALIX_WARNINGS_AS_ERRORS)
    list(APPEND PORTALIX_WARNING_FLAGS -Werror)
endif()

# Gives the warnings to every target the calling folder has made so far, so
# a new target has them without asking; libraries of others that a
# subfolder builds (GoogleTest on Windows) keep their own.
function(portalix_warn_every_target)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${PORTALIX_WARNING_FLAGS}>)
        endif()
    endforeach()
endfunction()
