# Makes the headers as they are installed: each public header copied under titlefly/, its
# includes of the engine's own headers rewritten from "scene/stage.h" to
# <titlefly/scene/stage.h>, and the umbrella header titlefly/titlefly.h that includes them all.
# Users then need no include folder of titlefly's own: the standard one (or PREFIX/include)
# serves <titlefly/...>, while the sources go on including "scene/stage.h".
#
#   cmake -DSOURCE=<source tree> -DLIST=<file, one header a line> -DFOLDERS=<a|b|...>
#         -DOUTPUT=<folder that receives titlefly/> -P installed_headers.cmake
#
# A copy whose text is unchanged is not written again, so that users' builds do not redo work.
file(STRINGS ${LIST} headers)
set(umbrella "// Every header of the titlefly engine. Generated from the installed headers.\n#pragma once\n\n")
string(APPEND umbrella "#if __cplusplus < 202002L\n#error \"titlefly's engine needs C++20 or later\"\n#endif\n\n")

function(write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

foreach(header IN LISTS headers)
  file(READ ${SOURCE}/${header} text)
  string(REGEX REPLACE "#include \"((${FOLDERS})/[^\"]+)\"" "#include <titlefly/\\1>" text "${text}")
  write_if_changed(${OUTPUT}/titlefly/${header} "${text}")
  string(APPEND umbrella "#include <titlefly/${header}>\n")
endforeach()
write_if_changed(${OUTPUT}/titlefly/titlefly.h "${umbrella}")

# A header no longer public must not be installed from an earlier run's copy.
file(GLOB_RECURSE copies RELATIVE ${OUTPUT}/titlefly ${OUTPUT}/titlefly/*.h)
list(REMOVE_ITEM copies ${headers} titlefly.h)
foreach(stale IN LISTS copies)
  file(REMOVE ${OUTPUT}/titlefly/${stale})
endforeach()
