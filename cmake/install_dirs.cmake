# Where the install puts the programs, for the install rules (cmake/install.cmake) and for
# morvat-view, which knows it is installed when the game program lies where the install puts it
# from the viewer's own directory: MORVAT_BIN_TO_GAME_DIR, relative (a fake root makes it so
# whatever the prefix is at install time).
include(GNUInstallDirs)
set(MORVAT_GAME_INSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/morvat-quob")
file(RELATIVE_PATH MORVAT_BIN_TO_GAME_DIR "/root/${CMAKE_INSTALL_BINDIR}" "/root/${MORVAT_GAME_INSTALL_DIR}")
