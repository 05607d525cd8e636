# Application bundles in the build tree.
#
# kelvara_bundle(<target> NAME <name> IDENTIFIER <id> [INSIDE_MAIN_BUNDLE] [DESTINATION <dir>]
#                [RESOURCES <dir>] [URL_SCHEMES <scheme>...])
#   Lays out <dir>/<name>.app around the executable target: Contents/Info.json,
#   Contents/MacOS/<name> (the executable, with the run path $ORIGIN/../Frameworks only, so a
#   copied bundle still runs), Contents/Frameworks/libKelvaraCore.so and Contents/Resources/
#   (a copy of RESOURCES, by default the source tree's resources/). The destination defaults to
#   the build tree's top; INSIDE_MAIN_BUNDLE puts the bundle beside the main application's
#   executable in ${KELVARA_MAIN_BUNDLE}. URL_SCHEMES names the schemes of the links the
#   application opens (CFBundleURLTypes).
#
# kelvara_bundle_tool(<target> NAME <name>)
#   Puts a command-line tool beside the main application's executable as <name>.
set(KELVARA_MAIN_BUNDLE "${CMAKE_BINARY_DIR}/Kelvara.app")

function(kelvara_bundle target)
    cmake_parse_arguments(ARG "INSIDE_MAIN_BUNDLE" "NAME;IDENTIFIER;DESTINATION;RESOURCES"
        "URL_SCHEMES" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_IDENTIFIER)
        message(FATAL_ERROR "kelvara_bundle(${target}): NAME and IDENTIFIER are required")
    endif()
    if(ARG_INSIDE_MAIN_BUNDLE)
        set(ARG_DESTINATION "${KELVARA_MAIN_BUNDLE}/Contents/MacOS")
    elseif(NOT ARG_DESTINATION)
        set(ARG_DESTINATION "${CMAKE_BINARY_DIR}")
    endif()
    if(NOT ARG_RESOURCES)
        set(ARG_RESOURCES "${CMAKE_SOURCE_DIR}/resources")
    endif()
    set(contents "${ARG_DESTINATION}/${ARG_NAME}.app/Contents")
    set(url_types "")
    if(ARG_URL_SCHEMES)
        list(TRANSFORM ARG_URL_SCHEMES PREPEND "\"")
        list(TRANSFORM ARG_URL_SCHEMES APPEND "\"")
        list(JOIN ARG_URL_SCHEMES ", " schemes)
        set(url_types "    \"CFBundleURLTypes\": [{\"CFBundleURLName\": \"${ARG_IDENTIFIER}\", \"CFBundleURLSchemes\": [${schemes}]}],\n")
    endif()

    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "${ARG_NAME}"
        RUNTIME_OUTPUT_DIRECTORY "${contents}/MacOS"
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "$ORIGIN/../Frameworks")

    file(GENERATE OUTPUT "${contents}/Info.json" CONTENT "{
    \"CFBundleExecutable\": \"${ARG_NAME}\",
    \"CFBundleIdentifier\": \"${ARG_IDENTIFIER}\",
    \"CFBundleName\": \"${ARG_NAME}\",
    \"CFBundleShortVersionString\": \"${PROJECT_VERSION}\",
${url_types}    \"CFBundleVersion\": \"${KELVARA_BUILD_NUMBER}\"
}
")

    # The resources are copied again whenever one of them changes, not only when the program
    # is linked again.
    file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS "${ARG_RESOURCES}/*")
    set(stamp "${contents}/Resources/.copied")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${contents}/Frameworks" "${contents}/Resources"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${ARG_RESOURCES}" "${contents}/Resources"
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS ${resource_files}
        VERBATIM)
    add_custom_target(${target}_resources DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_resources)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${contents}/Frameworks"
        VERBATIM)
    if(TARGET KelvaraCore)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:KelvaraCore>
                "${contents}/Frameworks/$<TARGET_FILE_NAME:KelvaraCore>"
            VERBATIM)
    endif()
endfunction()

function(kelvara_bundle_tool target)
    cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
    if(NOT ARG_NAME)
        message(FATAL_ERROR "kelvara_bundle_tool(${target}): NAME is required")
    endif()
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "${ARG_NAME}"
        RUNTIME_OUTPUT_DIRECTORY "${KELVARA_MAIN_BUNDLE}/Contents/MacOS")
endfunction()
