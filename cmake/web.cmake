# The game and the viewer as a static web site (WebAssembly), built by the preset "web" with
# Debian's emscripten: build-web/site/ holds index.html (the game), view.html (the viewer),
# their scripts, the program (morvat.js, morvat.wasm, morvat.data), the web app's manifest and
# icons, and the service worker that keeps the site for offline play. See docs/browser.md.
#
# The icons are drawn by the native icon generator (tools/make_icon.cpp), and the game's page
# gets its list of commands from a native tool too (tools/make_page_commands.cpp), which a cross
# build cannot make: MORVAT_ICON_TOOL and MORVAT_COMMANDS_TOOL name those a native build made
# (tools/web.sh builds them).
set(MORVAT_ICON_TOOL "" CACHE FILEPATH "the native make_icon that draws the site's icons")
set(MORVAT_COMMANDS_TOOL "" CACHE FILEPATH "the native make_page_commands that writes the site's commands.js")
foreach(native_tool MORVAT_ICON_TOOL MORVAT_COMMANDS_TOOL)
  if(NOT EXISTS "${${native_tool}}")
    message(FATAL_ERROR "${native_tool} must name a native tool (bash tools/web.sh builds them): "
                        "\"${${native_tool}}\"")
  endif()
endforeach()

set(MORVAT_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# The site's scripts are minified by Debian's terser (node-terser, through tools/web_minify.cjs):
# about 25 KB less to download, gzipped. OFF copies them as they are, for reading in a browser.
option(MORVAT_WEB_MINIFY "minify the site's scripts with Debian's terser" ON)
find_program(MORVAT_NODE node REQUIRED)
set(MORVAT_MINIFY ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${MORVAT_NODE}
    ${PROJECT_SOURCE_DIR}/tools/web_minify.cjs)

# The page's program is built for size, every layer but the rules (morvat_core, with the release
# build's flags: the coach's search and the viewer's replays run them in a frame); the site is
# downloaded before the first frame, and the coach's layers took it past its 320 KB gzipped.
foreach(sized_library morvat_common morvat_draw morvat_sound morvat_platform morvat_controls morvat_shell
                      morvat_search morvat_coach morvat_log_index morvat_last_lock_cost morvat_studio morvat_viewer)
  target_compile_options(${sized_library} PRIVATE -Os)
endforeach()
set_source_files_properties(src/platform/browser_frames.cpp PROPERTIES COMPILE_OPTIONS -Os)
# The rainbow palette's table holds the game's own 240 colours, not 2^24 (64 MiB): every file
# that includes the drawing sees the same size.
target_compile_definitions(morvat_draw PUBLIC MORVAT_GAME_PALETTE_ONLY)

# What both programs are linked with. The font image comes with each program, in its own
# directory at "/font" (a .data file beside it, which compresses to almost nothing); the
# program starts in 32 MiB of memory, which a long log in the viewer or the solver's search may
# grow. The page writes the replayed log into the program's files (FS) before it starts, and
# its Web Audio reads the mixer's samples out of the program's memory (HEAP16). Optimised for
# size: the site is downloaded before the first frame.
set(MORVAT_WEB_LINK_OPTIONS
  -Os
  # emscripten's small allocator: the program allocates little, and a smaller download.
  "SHELL:-s MALLOC=emmalloc"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/font@/font"
  "SHELL:-s INITIAL_MEMORY=33554432"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  # A page, or the editor's worker, which loads the same program for its solver (web/check-worker.js).
  "SHELL:-s ENVIRONMENT=web,worker"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString','HEAP16','callMain']"
  "SHELL:-s MINIFY_HTML=0")

# One program for both pages: the game, and the viewer when its first argument is "-view".
add_executable(morvat src/programs/browser_main.cpp)
target_compile_options(morvat PRIVATE -Os)
target_link_libraries(morvat PRIVATE morvat_viewer morvat_shell)
target_link_options(morvat PRIVATE ${MORVAT_WEB_LINK_OPTIONS})
set_target_properties(morvat PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${MORVAT_SITE_DIR}
  LINK_DEPENDS "${PROJECT_SOURCE_DIR}/font/FreeBASIC Font 8.bmp")
if(MORVAT_WEB_MINIFY)
  # emscripten's runtime: its own names shortened too, all but Module, which the pages share.
  add_custom_command(TARGET morvat POST_BUILD
    COMMAND ${MORVAT_MINIFY} ${MORVAT_SITE_DIR}/morvat.js ${MORVAT_SITE_DIR}/morvat.js --program
    VERBATIM)
endif()

# The pages and their style, copied as they are, and their scripts, minified; the service
# worker is made from its template below.
file(GLOB web_page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
list(REMOVE_ITEM web_page_files ${PROJECT_SOURCE_DIR}/web/service-worker.js)
set(site_page_files "")
foreach(page_file ${web_page_files})
  get_filename_component(page_name ${page_file} NAME)
  set(page_command ${CMAKE_COMMAND} -E copy ${page_file} ${MORVAT_SITE_DIR}/${page_name})
  if(MORVAT_WEB_MINIFY AND page_name MATCHES "[.]js$")
    set(page_command ${MORVAT_MINIFY} ${page_file} ${MORVAT_SITE_DIR}/${page_name})
  endif()
  add_custom_command(OUTPUT ${MORVAT_SITE_DIR}/${page_name}
    COMMAND ${page_command}
    DEPENDS ${page_file} ${PROJECT_SOURCE_DIR}/tools/web_minify.cjs
    VERBATIM)
  list(APPEND site_page_files ${MORVAT_SITE_DIR}/${page_name})
endforeach()

# The web app's icons: 192 and 512 pixels, a maskable 512 and the scalable one (the favicon).
set(site_icon_commands
  "icon-192.png|192"
  "icon-512.png|512"
  "icon-maskable-512.png|-maskable|512"
  "icon.svg|-svg")
foreach(icon_command ${site_icon_commands})
  string(REPLACE "|" ";" icon_command "${icon_command}")
  list(POP_FRONT icon_command icon_name)
  add_custom_command(OUTPUT ${MORVAT_SITE_DIR}/${icon_name}
    COMMAND ${MORVAT_ICON_TOOL} ${icon_command} ${MORVAT_SITE_DIR}/${icon_name}
    DEPENDS ${MORVAT_ICON_TOOL}
    COMMENT "Drawing the site's ${icon_name}"
    VERBATIM)
  list(APPEND site_page_files ${MORVAT_SITE_DIR}/${icon_name})
endforeach()
# The game's page's list of commands with the game's own keys, for its first paint.
add_custom_command(OUTPUT ${MORVAT_SITE_DIR}/commands.js
  COMMAND ${MORVAT_COMMANDS_TOOL} ${MORVAT_SITE_DIR}/commands.js
  DEPENDS ${MORVAT_COMMANDS_TOOL}
  COMMENT "Writing the site's commands.js"
  VERBATIM)
list(APPEND site_page_files ${MORVAT_SITE_DIR}/commands.js)
add_custom_target(site_pages ALL DEPENDS ${site_page_files})

# The service worker keeps every file of the site in a cache named by their content hash, so a
# new build is a new cache and an unchanged one is the same.
set(site_program_files ${MORVAT_SITE_DIR}/morvat.js ${MORVAT_SITE_DIR}/morvat.wasm ${MORVAT_SITE_DIR}/morvat.data)
set(site_cached_files ${site_page_files} ${site_program_files})
add_custom_command(OUTPUT ${MORVAT_SITE_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${MORVAT_SITE_DIR} "-DSITE_FILES=${site_cached_files}"
          -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/service-worker.js -DOUTPUT=${MORVAT_SITE_DIR}/service-worker.js
          -P ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS ${site_cached_files} morvat ${PROJECT_SOURCE_DIR}/web/service-worker.js
          ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  COMMENT "Writing the service worker for this build's files"
  VERBATIM)
add_custom_target(site_service_worker ALL DEPENDS ${MORVAT_SITE_DIR}/service-worker.js)
