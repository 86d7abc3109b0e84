# Holds lib/ to its layers: a file includes only files of its own folder and
# of the folders its folder may use (the table below), and no two files
# include each other through any chain. A file and its header count as one,
# so a circle through a .cpp is a circle too. The headers of the system and
# of the libraries, <name.h> and FreeType's macros, stand only in the folders
# the second table names.
#   cmake -DLIB_DIR=lib -P tests/include_layers.cmake
# A folder, and the folders its files may include besides their own. The
# folders named after a library (or the system) are the only ones that call
# it; formats and glyphs use the C++ library alone.
set(layer_table
  "formats:"
  "system:   formats"
  "glyphs:   formats"
  "freetype: formats system glyphs"
  "png:      formats glyphs"
  "programs: formats system glyphs freetype png"
)
# A folder, and the headers outside the C++ library its files may include (a
# name ending in / stands for the headers under it). FreeType's FT_..._H
# macros count as ft2build.h. No other folder includes any.
set(library_table
  "system:   unistd.h fcntl.h dirent.h io.h windows.h aclapi.h sys/"
  "freetype: ft2build.h zlib.h"
  "png:      png.h zlib.h"
)
foreach(row ${library_table})
  string(REGEX MATCH "^([a-z_]+):(.*)$" matched "${row}")
  string(STRIP "${CMAKE_MATCH_2}" row_headers)
  separate_arguments(row_headers UNIX_COMMAND "${row_headers}")
  set(may_include_${CMAKE_MATCH_1} ${row_headers})
endforeach()
set(layers "")
foreach(row ${layer_table})
  string(REGEX MATCH "^([a-z_]+):(.*)$" matched "${row}")
  set(layer "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" row_uses)
  separate_arguments(row_uses UNIX_COMMAND "${row_uses}")
  list(APPEND layers "${layer}")
  set(may_use_${layer} ${row_uses})
endforeach()
# The table itself: a folder may use what the folders it uses may use, and
# only folders listed before it, so that it has no circle.
set(failures "")
set(seen "")
foreach(layer ${layers})
  foreach(used ${may_use_${layer}})
    list(FIND seen "${used}" at)
    if(at LESS 0)
      string(APPEND failures "\n  the table lets ${layer} use ${used}, which is not a folder listed before it")
      continue()
    endif()
    foreach(below ${may_use_${used}})
      list(FIND may_use_${layer} "${below}" at)
      if(at LESS 0)
        string(APPEND failures "\n  the table lets ${layer} use ${used} but not ${below}, which ${used} uses")
      endif()
    endforeach()
  endforeach()
  list(APPEND seen "${layer}")
endforeach()

get_filename_component(LIB_DIR "${LIB_DIR}" ABSOLUTE)

file(GLOB_RECURSE files RELATIVE "${LIB_DIR}" "${LIB_DIR}/*.h" "${LIB_DIR}/*.cpp" "${LIB_DIR}/*.inc")
if(NOT files)
  message(FATAL_ERROR "no source files under ${LIB_DIR}")
endif()
# Which folder holds each file name.
foreach(file ${files})
  get_filename_component(name "${file}" NAME)
  get_filename_component(folder "${file}" DIRECTORY)
  set(folder_of_${name} "${folder}")
endforeach()

set(units "")
foreach(file ${files})
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(unit "${file}" NAME_WE)
  list(FIND layers "${folder}" level)
  if(level LESS 0)
    string(APPEND failures "\n  ${file}: not in a folder of the library's layers")
    continue()
  endif()
  list(APPEND units "${unit}")
  file(STRINGS "${LIB_DIR}/${file}" outside REGEX "^#include (<[^>]+\\.h>|FT_)")
  foreach(line ${outside})
    if(line MATCHES "^#include FT_")
      set(header "ft2build.h")
    else()
      string(REGEX REPLACE "^#include <([^>]+)>.*" "\\1" header "${line}")
    endif()
    set(allowed FALSE)
    foreach(pattern ${may_include_${folder}})
      if(header STREQUAL pattern OR (pattern MATCHES "/$" AND header MATCHES "^${pattern}"))
        set(allowed TRUE)
      endif()
    endforeach()
    if(NOT allowed)
      string(APPEND failures "\n  ${file} includes <${header}>, which ${folder} may not call")
    endif()
  endforeach()
  file(STRINGS "${LIB_DIR}/${file}" lines REGEX "^#include \"")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT DEFINED folder_of_${included})
      continue()  # a header of the tests or of a library outside lib/
    endif()
    set(included_folder "${folder_of_${included}}")
    list(FIND may_use_${folder} "${included_folder}" allowed)
    if(NOT included_folder STREQUAL folder AND allowed LESS 0)
      string(APPEND failures "\n  ${file} includes ${included_folder}/${included}, which ${folder} may not use")
    endif()
    get_filename_component(target "${included}" NAME_WE)
    if(NOT target STREQUAL unit)
      list(APPEND uses_${unit} "${target}")
    endif()
  endforeach()
endforeach()

# Peel off the units that use no unit left, and then those that no unit left
# uses; whatever is left lies on a circle (or between two).
list(REMOVE_DUPLICATES units)
set(left ${units})
foreach(direction uses used)
  set(peeled TRUE)
  while(peeled)
    set(peeled FALSE)
    foreach(unit ${left})
      set(open FALSE)
      foreach(other ${left})
        if(direction STREQUAL "uses")
          set(edges ${uses_${unit}})
          set(probe ${other})
        else()
          set(edges ${uses_${other}})
          set(probe ${unit})
        endif()
        list(FIND edges "${probe}" at)
        if(at GREATER_EQUAL 0)
          set(open TRUE)
          break()
        endif()
      endforeach()
      if(NOT open)
        list(REMOVE_ITEM left "${unit}")
        set(peeled TRUE)
      endif()
    endforeach()
  endwhile()
endforeach()
if(left)
  string(REPLACE ";" ", " left "${left}")
  string(APPEND failures "\n  these include each other in a circle: ${left}")
endif()

if(failures)
  message(FATAL_ERROR "lib/ breaks its layers:${failures}")
endif()
