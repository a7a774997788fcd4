# PageArchive.cmake -- pack a folder of page files into an archive linked into a program
#
#   engine_add_page_archive(<target> <folder> [<subfolder>...])
#
# makes the static library <target>: every file below <folder> (or, when subfolders are
# named, below those subfolders of it), except hidden files and *_test.js, packed by
# glib-compile-resources into one GResource block (stored under its path relative to
# <folder>), and the function engine::LinkedPageArchive() that hands that block out.
# A program links exactly one such library next to `engine`.
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

function(engine_add_page_archive target folder)
    set(globs ${folder}/*)
    if(ARGN)
        list(TRANSFORM ARGN PREPEND ${folder}/ OUTPUT_VARIABLE globs)
        list(TRANSFORM globs APPEND /*)
    endif()
    file(GLOB_RECURSE pages RELATIVE ${folder} CONFIGURE_DEPENDS ${globs})
    list(FILTER pages EXCLUDE REGEX "(^|/)(\\.|node_modules/|.*_test\\.m?js$)")
    list(SORT pages)
    set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/\">\n")
    set(inputs "")
    foreach(page IN LISTS pages)
        string(APPEND xml "    <file>${page}</file>\n")
        list(APPEND inputs ${folder}/${page})
    endforeach()
    string(APPEND xml "  </gresource>\n</gresources>\n")
    file(CONFIGURE OUTPUT ${gen}/archive.gresource.xml CONTENT "${xml}")

    add_custom_command(
        OUTPUT ${gen}/archive_data.c
        COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir ${folder} --generate-source
                --manual-register --c-name ${target} --target ${gen}/archive_data.c
                ${gen}/archive.gresource.xml
        DEPENDS ${gen}/archive.gresource.xml ${inputs}
        COMMENT "Packing the page archive ${target}")

    # The generated source keeps its block static; this file includes it to hand the block
    # out as bytes (the host opens it with OpenArchive, it is never registered globally).
    file(CONFIGURE OUTPUT ${gen}/archive_bytes.c CONTENT
"/* archive_bytes.c -- the bytes of the page archive ${target} */
#include \"archive_data.c\"
const void* ${target}_bytes(size_t* length);
const void* ${target}_bytes(size_t* length) {
    *length = sizeof(${target}_resource_data.data) - 1; /* less the added NUL */
    return ${target}_resource_data.data;
}
")
    file(CONFIGURE OUTPUT ${gen}/LinkedPageArchive.cpp CONTENT
"// LinkedPageArchive.cpp -- hands out the page archive ${target}
#include \"engine/Archive.h\"
extern \"C\" const void* ${target}_bytes(std::size_t* length);
engine::ArchiveBytes engine::LinkedPageArchive() {
    std::size_t length = 0;
    const void* data = ${target}_bytes(&length);
    return {data, length};
}
")
    add_library(${target} STATIC ${gen}/archive_bytes.c ${gen}/LinkedPageArchive.cpp
                ${gen}/archive_data.c)
    set_source_files_properties(${gen}/archive_data.c PROPERTIES HEADER_FILE_ONLY TRUE)
    target_include_directories(${target} PRIVATE ${gen})
    target_link_libraries(${target} PRIVATE engine PkgConfig::ENGINE_GTK)
    set_source_files_properties(${gen}/archive_bytes.c PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
