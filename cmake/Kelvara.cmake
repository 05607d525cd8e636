# Helpers shared by the folder build files.

# kelvara_sources(<var> <dir>...): the .cpp files of the given folders (relative to the
# repository root), picked up again whenever a file is added.
function(kelvara_sources out)
    set(result)
    foreach(dir ${ARGN})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# kelvara_autogen_follows_sources(<target> <sources>): the target's moc step runs again once its
# list of sources changed. The step reruns only when a file it read before changes, so without
# this the header of a class added to a folder would get no moc code in a build tree that
# already existed.
function(kelvara_autogen_follows_sources target sources)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
    string(REPLACE ";" "\n" content "${sources}")
    set(previous "")
    if(EXISTS "${list_file}")
        file(READ "${list_file}" previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE "${list_file}" "${content}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
endfunction()

# kelvara_static_library(<name> <dirs> LIBS <libs>): a static library of the folders' sources;
# nothing is defined while the folders hold no source yet.
function(kelvara_static_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
    kelvara_sources(srcs ${ARG_DIRS})
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_link_libraries(${name} PUBLIC ${ARG_LIBS})
        kelvara_autogen_follows_sources(${name} "${srcs}")
    endif()
endfunction()

# The libraries a target may link, in dependency order, limited to the ones that exist.
function(kelvara_existing_targets out)
    set(result)
    foreach(t ${ARGN})
        if(TARGET ${t})
            list(APPEND result ${t})
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# kelvara_link_whole(<target> <libs>...): links every object of the static libraries into the
# target, also those nothing refers to (classes that register themselves from their own file).
# The libraries stay ordinary link items elsewhere, so they may also be linked the usual way.
function(kelvara_link_whole target)
    foreach(lib ${ARGN})
        if(TARGET ${lib})
            target_link_options(${target} PRIVATE
                "LINKER:--whole-archive" "$<TARGET_FILE:${lib}>" "LINKER:--no-whole-archive")
            add_dependencies(${target} ${lib})
        endif()
    endforeach()
endfunction()
