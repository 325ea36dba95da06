# Run by cpack once the files to pack are staged. Debian puts the programs of a package in
# section games into /usr/games (policy 11.11; lintian counts a games package with nothing
# there as an error), while `cmake --install` keeps them in bin/, which is on every PATH.
# The launcher finds the game relative to its own directory, and games/ is as deep as bin/,
# so moving the programs over is all it takes.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT CPACK_MORVAT_BINDIR STREQUAL "bin")
  message(WARNING "programs stay in ${CPACK_MORVAT_BINDIR}/: only bin/ is moved to games/")
  return()
endif()
file(GLOB programs "${staged}/bin/*")
file(MAKE_DIRECTORY "${staged}/games")
foreach(program ${programs})
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${staged}/games/${name}")
endforeach()
file(REMOVE_RECURSE "${staged}/bin")  # empty by now
