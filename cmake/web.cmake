# The game and the viewer as a static web site (WebAssembly), built by the preset "web" with
# Debian's emscripten: build-web/site/ holds index.html (the game), view.html (the viewer),
# their scripts and the program (morvat.js, morvat.wasm, morvat.data). See docs/browser.md.

set(MORVAT_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# The viewer's layers and the page's program are built for size (the rules, the drawing and the
# shell with the release build's flags); the site is downloaded before the first frame.
foreach(sized_library morvat_search morvat_log_index morvat_last_lock_cost morvat_studio morvat_viewer)
  target_compile_options(${sized_library} PRIVATE -Os)
endforeach()
set_source_files_properties(src/app/browser_frames.cpp PROPERTIES COMPILE_OPTIONS -Os)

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
add_executable(morvat src/programs/browser_main.cpp)
target_compile_options(morvat PRIVATE -Os)
target_link_libraries(morvat PRIVATE morvat_viewer)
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
