# IncludeRoot.cmake -- an include root per target
#
# mendora_include_root(TARGET VISIBILITY PREFIX FOLDER) makes FOLDER's headers reachable as
# "PREFIX/name.h" through a root in the build tree that holds nothing else (a link named
# PREFIX). So a file reaches another folder's headers only by linking that folder's target,
# and a lower layer that includes a higher one fails to compile instead of quietly working
# through the top of the source tree.
function(mendora_include_root target visibility prefix folder)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    get_filename_component(parent ${root}/${prefix} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${folder} ${root}/${prefix} SYMBOLIC)
    target_include_directories(${target} ${visibility} ${root})
endfunction()
