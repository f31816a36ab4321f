# The `release` target: the downloadable archives of every build, through scripts/release.sh, into
# BUILD/release. It builds vorun64 and vorun32 here first; the script builds the Windows and ARM64
# executables through their presets. Only an x86 Linux build with vorun32 makes a release.
if(NOT CMAKE_CROSSCOMPILING AND TARGET vorun32)
  add_custom_target(release
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/release.sh --build-dir ${CMAKE_BINARY_DIR} --no-host-build
    USES_TERMINAL VERBATIM)
  add_dependencies(release vorun64 vorun32)
endif()
