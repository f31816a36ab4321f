# Read by cpack before it builds a package. The Debian package needs dpkg-shlibdeps, without
# which it would carry no Depends at all; the source archive keeps the tree's own paths.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(VORUN_SHLIBDEPS dpkg-shlibdeps)
  if(NOT VORUN_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found: install dpkg-dev (bash scripts/install-deps.sh)")
  endif()
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
