# Installing the game like any desktop game, and packaging it as .deb and .tar.gz.
#
#   cmake --install build --prefix DIR        (or DESTDIR=... cmake --install build)
#   cd build && cpack -G DEB                  (installs to /usr; tools/package.sh makes it
#                                             from a Release build with Debian's flags)
#   cd build && cpack -G TGZ                  (a relocatable tree)
#
# What goes where, under the prefix:
#   bin/morvat-quob                       the launcher (a shell script): what the menu entry
#                                         and PATH run; it prepares the player's game directory
#   libexec/morvat-quob/morvat-quob       the game program itself, run by the launcher
#   bin/morvat-replay                     the move log checker
#   bin/morvat-solve                      the solver: perfect clears and stacks as move logs
#   share/morvat-quob/font/               the font image
#   share/applications/, share/metainfo/  the menu entry and the AppStream data
#   share/icons/hicolor/*/apps/           icons made by tools/make_icon.cpp at build time
#   share/man/man6/, share/man/man1/      manual pages, gzipped
#   share/doc/morvat-quob/                copyright and changelog
#
# The Debian package moves bin/ to /usr/games (cmake/cpack_debian_games.cmake). The launcher
# finds the game and the font relative to its own place, so these directories may be changed
# (e.g. -DCMAKE_INSTALL_BINDIR=games) as long as they stay relative to the prefix.

find_package(PNG REQUIRED)

set(MORVAT_APP_ID org.example.morvatquob.MorvatQuob)
set(MORVAT_RELEASE_DATE 2026-12-16)
set(MORVAT_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 12:00:00 +0000")
set(MORVAT_PACKAGE_NAME morvat-quob)

set(MORVAT_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/morvat-quob")
# Debian's name for the package's documentation, not CMAKE_INSTALL_DOCDIR (the project name).
set(MORVAT_DOC_INSTALL_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${MORVAT_PACKAGE_NAME}")
set(MORVAT_FONT_FILE "FreeBASIC Font 8.bmp")
set(MORVAT_ICON_SIZES 16 22 24 32 48 64 128 256)
set(MORVAT_PACKAGING_OUT "${PROJECT_BINARY_DIR}/packaging")

# Directories are 0755 whatever the umask of the person installing.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- Programs

install(TARGETS morvat-quob RUNTIME DESTINATION "${MORVAT_GAME_INSTALL_DIR}")
install(TARGETS morvat-replay RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS morvat-solve RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(TARGET morvat-view)
  install(TARGETS morvat-view RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

# The launcher, with the paths from its directory to the game (cmake/install_dirs.cmake) and the
# font written in. A fake root makes them relative whatever the prefix is at install time.
file(RELATIVE_PATH MORVAT_BIN_TO_FONT_DIR "/root/${CMAKE_INSTALL_BINDIR}" "/root/${MORVAT_DATA_INSTALL_DIR}/font")
foreach(dir CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBEXECDIR CMAKE_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix for the launcher to find the game")
  endif()
endforeach()
configure_file("${PROJECT_SOURCE_DIR}/packaging/morvat-quob.in" "${MORVAT_PACKAGING_OUT}/morvat-quob" @ONLY)
install(PROGRAMS "${MORVAT_PACKAGING_OUT}/morvat-quob" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# --- Data

install(FILES "${PROJECT_SOURCE_DIR}/font/${MORVAT_FONT_FILE}" DESTINATION "${MORVAT_DATA_INSTALL_DIR}/font")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/${MORVAT_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${PROJECT_SOURCE_DIR}/packaging/${MORVAT_APP_ID}.metainfo.xml.in"
               "${MORVAT_PACKAGING_OUT}/${MORVAT_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${MORVAT_PACKAGING_OUT}/${MORVAT_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# --- Icons, drawn at build time from the game's block colours

add_executable(make_icon "${PROJECT_SOURCE_DIR}/tools/make_icon.cpp")
# The colours come from the rules' block table.
target_link_libraries(make_icon PRIVATE morvat_core PNG::PNG)

set(morvat_icon_files)
foreach(size ${MORVAT_ICON_SIZES})
  set(icon "${MORVAT_PACKAGING_OUT}/icons/${size}x${size}/${MORVAT_APP_ID}.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${MORVAT_PACKAGING_OUT}/icons/${size}x${size}"
    COMMAND make_icon ${size} "${icon}"
    DEPENDS make_icon
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND morvat_icon_files "${icon}")
  install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
set(icon "${MORVAT_PACKAGING_OUT}/icons/scalable/${MORVAT_APP_ID}.svg")
add_custom_command(OUTPUT "${icon}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${MORVAT_PACKAGING_OUT}/icons/scalable"
  COMMAND make_icon -svg "${icon}"
  DEPENDS make_icon
  COMMENT "Drawing the scalable icon" VERBATIM)
list(APPEND morvat_icon_files "${icon}")
install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# --- Manual pages and documentation, gzipped without name or time stamp (Debian asks for -9n)

set(morvat_gzipped_files)
function(morvat_gzip source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" "${source}" "${output}"
    DEPENDS "${source}"
    COMMENT "Compressing ${output}" VERBATIM)
  set(morvat_gzipped_files ${morvat_gzipped_files} "${output}" PARENT_SCOPE)
endfunction()

set(MORVAT_MAN_GAME "/usr/${MORVAT_GAME_INSTALL_DIR}/morvat-quob")
set(MORVAT_MAN_FONT "/usr/${MORVAT_DATA_INSTALL_DIR}/font/${MORVAT_FONT_FILE}")
set(morvat_man_pages "morvat-quob.6" "morvat-replay.1" "morvat-solve.1")
if(TARGET morvat-view AND EXISTS "${PROJECT_SOURCE_DIR}/packaging/man/morvat-view.1.in")
  list(APPEND morvat_man_pages "morvat-view.1")
endif()
foreach(page ${morvat_man_pages})
  string(REGEX REPLACE ".*\\." "" section "${page}")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/man/${page}.in" "${MORVAT_PACKAGING_OUT}/man/${page}" @ONLY)
  morvat_gzip("${MORVAT_PACKAGING_OUT}/man/${page}" "${MORVAT_PACKAGING_OUT}/man/${page}.gz")
  install(FILES "${MORVAT_PACKAGING_OUT}/man/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
endforeach()

configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in" "${MORVAT_PACKAGING_OUT}/changelog" @ONLY)
morvat_gzip("${MORVAT_PACKAGING_OUT}/changelog" "${MORVAT_PACKAGING_OUT}/changelog.gz")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${MORVAT_PACKAGING_OUT}/changelog.gz"
        DESTINATION "${MORVAT_DOC_INSTALL_DIR}")

add_custom_target(morvat_packaging_files ALL DEPENDS ${morvat_icon_files} ${morvat_gzipped_files})

# --- Packages

set(CPACK_PACKAGE_NAME "${MORVAT_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Morvat Quob team")
set(CPACK_PACKAGE_CONTACT "The Morvat Quob team <team@morvatquob.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game where nothing falls by itself")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer blocks of the seven four-cell shapes onto a playfield of ten columns by\n"
    "twenty rows and clear full rows for points. Nothing falls by itself: you move\n"
    "the block down, up, left and right, turn it both ways, hold it as often as you\n"
    "like, and lock it by moving it down onto the stack. The game never ends, ten\n"
    "save slots keep games in memory, and every command is written to a move log\n"
    "that a later run replays exactly. morvat-replay checks a move log without a\n"
    "window and draws pictures and animations of it; morvat-view steps, seeks and\n"
    "plays through it in a window.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://morvatquob.example.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_FILE_NAME "${MORVAT_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # morvat-quob_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the binaries, by dpkg-shlibdeps
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's tree lives under /usr with the programs in /usr/games; the archive stays
# relocatable, with bin/ as installed, since the launcher finds everything from where it is.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack_per_generator.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack_debian_games.cmake")
set(CPACK_MORVAT_BINDIR "${CMAKE_INSTALL_BINDIR}")

include(CPack)

if(BUILD_TESTING)
  add_subdirectory(tests/install)
endif()
