# What each target may include. Sources include by folder ("scene/stage.h"), but no target sees
# the whole tree: titlefly_include_folders gives a target an include folder of its own in the
# build tree, holding a link to each source folder (or single header) that is its own, and
# makes that folder part of its usage requirements. A target therefore sees its own headers and
# those of the libraries it links, and nothing else: an include of a library further up the
# graph (docs/architecture.md) fails to compile.
#
#   titlefly_include_folders(target [FOLDERS folder...] [HEADERS folder/header.h...])
#
# HEADERS is for a folder that holds more than one library: each library names its own headers.
function(titlefly_include_folders target)
  cmake_parse_arguments(I "" "" "FOLDERS;HEADERS" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Links of an earlier configure that the lists no longer name must not linger.
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS I_FOLDERS I_HEADERS)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "titlefly_include_folders(${target}): no ${path} in the source tree")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${root}>")
endfunction()
