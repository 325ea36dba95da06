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

# The viewer's layers and the page's program are built for size (the rules, the drawing and the
# shell with the release build's flags); the site is downloaded before the first frame.
foreach(sized_library morvat_search morvat_log_index morvat_last_lock_cost morvat_studio morvat_viewer)
  target_compile_options(${sized_library} PRIVATE -Os)
endforeach()
set_source_files_properties(src/platform/browser_frames.cpp PROPERTIES COMPILE_OPTIONS -Os)

# What both programs are linked with. The font image comes with each program, in its own
# directory at "/font" (a .data file beside it, which compresses to almost nothing); the
# rainbow palette's 64 MiB table needs memory from the start, and a long log in the viewer
# more, so the memory may grow. The page writes the replayed log into the program's files (FS)
# before it starts. Optimised for size: the site is downloaded before the first frame.
set(MORVAT_WEB_LINK_OPTIONS
  -Os
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/font@/font"
  "SHELL:-s INITIAL_MEMORY=134217728"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  # A page, or the editor's worker, which loads the same program for its solver (web/check-worker.js).
  "SHELL:-s ENVIRONMENT=web,worker"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
  # SDL's browser audio calls two of emscripten's library functions (its own port of SDL adds
  # them the same way), named in a file: a "$" would not reach emcc through CMake's link line.
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web_sdl_audio_functions.json"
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

# The pages and their scripts, copied as they are; the service worker is made from its template
# below.
file(GLOB web_page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
list(REMOVE_ITEM web_page_files ${PROJECT_SOURCE_DIR}/web/service-worker.js)
set(site_page_files "")
foreach(page_file ${web_page_files})
  get_filename_component(page_name ${page_file} NAME)
  add_custom_command(OUTPUT ${MORVAT_SITE_DIR}/${page_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${MORVAT_SITE_DIR}/${page_name}
    DEPENDS ${page_file}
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
