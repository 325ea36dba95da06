# The game and the viewer as a static web site (WebAssembly), built by the preset "web" with
# Debian's emscripten: build-web/site/ holds index.html (the game), view.html (the viewer),
# their scripts and the program (morvat.js, morvat.wasm, morvat.data). See docs/browser.md.

set(MORVAT_SITE_DIR ${CMAKE_BINARY_DIR}/site)

add_compile_options(-Os)

# The browser's frame driver, for both programs.
add_library(morvat_browser STATIC src/app/browser_frames.cpp)
target_link_libraries(morvat_browser PUBLIC morvat_shell)

# The viewer's pieces of the replay studio: the position pictures, the seek engine and the
# commands of the block locked last against the fewest (no PNG or GIF files in a page), with
# the placement search under that.
add_library(morvat_web_studio STATIC tools/studio/position_picture.cpp tools/studio/log_index.cpp
                                     tools/studio/last_lock_cost.cpp tools/solve/placements.cpp
                                     tools/solve/search.cpp tools/solve/lock_costs.cpp)
target_include_directories(morvat_web_studio PUBLIC tools)
target_link_libraries(morvat_web_studio PUBLIC morvat_draw)
target_compile_definitions(morvat_web_studio PRIVATE MORVAT_SOURCE_DIR="/")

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
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS']"
  "SHELL:-s MINIFY_HTML=0")

# One program for both pages: the game, and the viewer when its first argument is "-view".
add_executable(morvat src/app/browser_main.cpp tools/morvat_view.cpp tools/view_browser.cpp)
target_link_libraries(morvat PRIVATE morvat_web_studio morvat_browser)
target_link_options(morvat PRIVATE ${MORVAT_WEB_LINK_OPTIONS})
set_target_properties(morvat PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${MORVAT_SITE_DIR}
  LINK_DEPENDS "${PROJECT_SOURCE_DIR}/font/FreeBASIC Font 8.bmp")

# The pages and their scripts, copied as they are.
file(GLOB web_page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
set(site_page_files "")
foreach(page_file ${web_page_files})
  get_filename_component(page_name ${page_file} NAME)
  add_custom_command(OUTPUT ${MORVAT_SITE_DIR}/${page_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${MORVAT_SITE_DIR}/${page_name}
    DEPENDS ${page_file}
    VERBATIM)
  list(APPEND site_page_files ${MORVAT_SITE_DIR}/${page_name})
endforeach()
add_custom_target(site_pages ALL DEPENDS ${site_page_files})
