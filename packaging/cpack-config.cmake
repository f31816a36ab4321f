# Read by cpack before it builds the package: without dpkg-shlibdeps the package would carry no
# Depends at all.
find_program(VORUN_SHLIBDEPS dpkg-shlibdeps)
if(NOT VORUN_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps not found: install dpkg-dev (bash scripts/install-deps.sh)")
endif()
