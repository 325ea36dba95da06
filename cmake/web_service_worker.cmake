# Writes the site's service worker from its template (cmake -P): the list of the site's files
# and the name of their cache, "morvat-quob-" and the first 16 hex digits of a SHA-256 over
# every file's name and content.
#
#   cmake -DSITE_DIR=... -DSITE_FILES=a;b;... -DTEMPLATE=web/service-worker.js -DOUTPUT=... -P this
cmake_minimum_required(VERSION 3.21)

list(SORT SITE_FILES)
set(digests "")
set(names "")
foreach(site_file IN LISTS SITE_FILES)
  get_filename_component(name "${site_file}" NAME)
  file(SHA256 "${site_file}" digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND names "\"${name}\"")
endforeach()
string(SHA256 site_hash "${digests}")
string(SUBSTRING "${site_hash}" 0 16 site_hash)
list(JOIN names ", " site_file_list)

file(READ "${TEMPLATE}" worker)
string(REPLACE "\"@SITE_HASH@\"" "\"${site_hash}\"" worker "${worker}")
string(REPLACE "[/* @SITE_FILES@ */]" "[${site_file_list}]" worker "${worker}")
if(worker MATCHES "@SITE_")
  message(FATAL_ERROR "${TEMPLATE}: a placeholder is left in the service worker")
endif()
# Written whole, then renamed over the old one.
file(WRITE "${OUTPUT}.tmp" "${worker}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
