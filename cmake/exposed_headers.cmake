# corvanel_expose_headers(<target> <folder>): the target and its users include
# <folder>'s own headers as "<folder>/name.h" and no other part of the tree.
# Each folder gets a tree of links in the build tree, made again at each
# configure; a subfolder is a target of its own and exposes itself.
function(corvanel_expose_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root}/${folder})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
