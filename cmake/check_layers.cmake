# Checks that every include in src/ follows the layers of what ships. Each folder of src/ is a
# layer and may include only the layers its line names; only the layers marked SDL may include
# SDL's headers; and only files whose name says "browser" may include <emscripten.h> or ask
# whether they are built for a page (a page's variant of a file is its *_browser.cpp twin,
# chosen by the build). Tools that never ship (tools/), tests and benchmarks sit above all of
# them and are not checked.
#
#   cmake -DROOT=<source tree> -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT ROOT)
  message(FATAL_ERROR "check_layers: set ROOT to the source tree")
endif()

# layer     | SDL | may include
set(layer_rules
  "game     | no  | game"
  "common   | no  | common"
  "input    | no  | input common game"
  "sound    | no  | sound common game"
  "solve    | no  | solve input common game"
  "coach    | no  | coach solve input common game"
  "draw     | yes | draw input game"
  "platform | yes | platform sound draw common game"
  "controls | yes | controls coach platform sound input common draw game"
  "app      | yes | app controls coach platform sound input common draw game solve"
  "studio   | yes | studio solve sound input common draw game"
  "replay   | yes | replay studio solve sound input common draw game"
  "view     | yes | view studio solve platform sound input common draw game"
  "programs | yes | programs view replay studio coach solve app controls platform sound input common draw game"
)

set(layers "")
set(sdl_allowed "")
foreach(rule IN LISTS layer_rules)
  string(REGEX MATCH "^([a-z]+) *\\| *(yes|no) *\\| *(.*)$" parsed "${rule}")
  list(APPEND layers ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_2 STREQUAL "yes")
    list(APPEND sdl_allowed ${CMAKE_MATCH_1})
  endif()
  string(REPLACE " " ";" allowed_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
endforeach()
list(JOIN layers "|" layer_alternatives)
list(JOIN layers ", " layer_list)

# The layer of a path below src/ ("controls/keys.h", "draw/font.cpp", ...): its folder.
function(layer_of path out)
  if(path MATCHES "^(${layer_alternatives})/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}/src" "${ROOT}/src/*.cpp" "${ROOT}/src/*.h")
set(problems "")
foreach(source IN LISTS sources)
  layer_of("${source}" layer)
  if(layer STREQUAL "")
    string(APPEND problems "src/${source}: in no layer (put it in one of: ${layer_list})\n")
    continue()
  endif()
  get_filename_component(file_name "${source}" NAME)
  if(NOT file_name MATCHES "browser")
    file(STRINGS "${ROOT}/src/${source}" platform_tests REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif).*(__EMSCRIPTEN__|_WIN32)")
    if(platform_tests)
      string(APPEND problems "src/${source}: asks which platform it is built for: put the page's variant in a *_browser.cpp twin\n")
    endif()
  endif()
  file(STRINGS "${ROOT}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      layer_of("${target}" target_layer)
      if(target_layer STREQUAL "")
        string(APPEND problems "src/${source}: includes \"${target}\", which is in no layer\n")
      elseif(NOT target_layer IN_LIST allowed_${layer})
        string(APPEND problems "src/${source}: ${layer} may not include ${target} (${target_layer})\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(SDL[^>]*)>" AND NOT layer IN_LIST sdl_allowed)
      string(APPEND problems "src/${source}: ${layer} may not include <${CMAKE_MATCH_1}>: it builds without SDL\n")
    elseif(line MATCHES "#[ \t]*include[ \t]*<(emscripten[^>]*)>")
      set(header "${CMAKE_MATCH_1}")
      if(NOT file_name MATCHES "browser")
        string(APPEND problems "src/${source}: only a browser file may include <${header}>: the desktop builds it too\n")
      endif()
    endif()
  endforeach()
endforeach()

# The problems one a line, as they are (an error message would be folded at 80 columns).
if(problems)
  message(NOTICE "Includes against the layers:\n${problems}")
  message(FATAL_ERROR "check_layers: includes against the layers, listed above")
endif()
