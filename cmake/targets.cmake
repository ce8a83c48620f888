# What every program, library and test of ours is built with, on every
# platform: the source tree as the one include folder (includes name a
# file from the tree's top), C++20 without extensions, and one set of
# warnings, which the test command's builds make errors.
option(PORTALIX_WARNINGS_AS_ERRORS "Fail the build on any warning" OFF)
set(PORTALIX_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow)
if(PORTALIX_WARNINGS_AS_ERRORS)
    list(APPEND PORTALIX_WARNING_FLAGS -Werror)
endif()

function(portalix_target_defaults target)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${PORTALIX_WARNING_FLAGS}>)
endfunction()

# Gives the defaults to every target the calling folder has made, so a
# new target has them without asking (libraries of others that a
# subfolder builds, GoogleTest on Windows, keep their own), and writes
# down each target's sources and the targets it links, for the layer
# check (tests/layers/check_includes.py --targets).
function(portalix_finish_targets)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    set(map "")
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        portalix_target_defaults(${target})
        get_target_property(sources ${target} SOURCES)
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT links)
            set(links "")
        endif()
        string(APPEND map "${target}\t${CMAKE_CURRENT_SOURCE_DIR}\t${sources}\t${links}\n")
    endforeach()
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/layer_map.txt "${map}")
endfunction()
