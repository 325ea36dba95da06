# Read by cpack for each generator: the Debian package installs under /usr, while the
# .tar.gz keeps a relocatable tree (bin/, libexec/, share/) that runs wherever it is unpacked.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
endif()
