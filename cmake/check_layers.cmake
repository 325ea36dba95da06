# Checks that every include in src/ follows the layers of the game:
#
#   game    the rules                                  may include: game
#   input   the command table and the move log files   may include: input game
#   draw    the screen and everything drawn on it      may include: draw game
#   keys    the keyboard's table (src/input/keys.*)    may include: keys input draw game
#   app     the shell                                  may include: app keys input draw game
#
# and that only draw, keys and app include SDL. Tools, tests and benchmarks sit above all of
# them and are not checked.
#
#   cmake -DROOT=<source tree> -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT ROOT)
  message(FATAL_ERROR "check_layers: set ROOT to the source tree")
endif()

set(allowed_game game)
set(allowed_input input game)
set(allowed_draw draw game)
set(allowed_keys keys input draw game)
set(allowed_app app keys input draw game)
set(sdl_allowed draw keys app)

# The layer of a path below src/ ("input/keys.h", "draw/font.cpp", ...).
function(layer_of path out)
  if(path MATCHES "^input/keys\\.")
    set(${out} keys PARENT_SCOPE)
  elseif(path MATCHES "^(game|input|draw|app)/")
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
    string(APPEND problems "src/${source}: in no layer (put it in game, input, draw or app)\n")
    continue()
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
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the layers:\n${problems}")
endif()
