# Install rules (cmake --install) and, from the same rules, the Debian package (the `package`
# target). Laid out as Debian's chess engines are: executables in games/, a section 6 manual
# page, the README and host configurations in share/doc/vorun. Included once, after the targets.

set(VORUN_PACKAGE_MAINTAINER "Vorun developers <vorun@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(vorun_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(vorun_staged ${CMAKE_BINARY_DIR}/packaging)
set(vorun_executables vorun64)
if(TARGET vorun32)
  list(APPEND vorun_executables vorun32)
endif()

# Directories created on the way get these rights, whatever the umask.
set(vorun_directory_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vorun_directory_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vorun_directory_permissions})

# Compressed as Debian wants (gzip -9n: best compression, no name or time in the header).
find_program(VORUN_GZIP gzip REQUIRED)
configure_file(${vorun_packaging}/vorun.6.in ${vorun_staged}/vorun.6 @ONLY)
configure_file(${vorun_packaging}/changelog ${vorun_staged}/changelog COPYONLY)
add_custom_command(OUTPUT ${vorun_staged}/vorun.6.gz ${vorun_staged}/changelog.gz
  COMMAND ${VORUN_GZIP} -9nkf vorun.6 changelog
  DEPENDS ${vorun_staged}/vorun.6 ${vorun_staged}/changelog
  WORKING_DIRECTORY ${vorun_staged} VERBATIM)
add_custom_target(vorun-packaging-files ALL DEPENDS ${vorun_staged}/vorun.6.gz ${vorun_staged}/changelog.gz)

# Two components, one Debian package each: vorun (vorun64, the page, the host configurations) and
# vorun32 (vorun32), so that a 64-bit user gets no 32-bit libraries. Each package has its own
# copyright and changelog in share/doc/PACKAGE, as Debian requires; vorun32 depends on vorun,
# which holds the page its link points to.
set(vorun_man_pages_vorun ${vorun_staged}/vorun.6.gz)
set(vorun_docs_vorun ${CMAKE_SOURCE_DIR}/README.md ${vorun_packaging}/polyglot.ini)
foreach(executable ${vorun_executables})
  file(CREATE_LINK vorun.6.gz ${vorun_staged}/${executable}.6.gz SYMBOLIC)
  if(executable STREQUAL "vorun32")
    set(component vorun32)
  else()
    set(component vorun)
  endif()
  list(APPEND vorun_man_pages_${component} ${vorun_staged}/${executable}.6.gz)
  list(APPEND vorun_docs_${component} ${vorun_packaging}/${executable}.eng)
  install(TARGETS ${executable} RUNTIME DESTINATION games COMPONENT ${component})
endforeach()

set(vorun_components vorun)
if(TARGET vorun32)
  list(APPEND vorun_components vorun32)
endif()
foreach(component ${vorun_components})
  install(FILES ${vorun_man_pages_${component}} DESTINATION share/man/man6 COMPONENT ${component})
  install(FILES ${vorun_packaging}/copyright ${vorun_staged}/changelog.gz ${vorun_docs_${component}}
          DESTINATION share/doc/${component} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
# Values reach CPackConfig.cmake as written here (the regular expressions below included).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME vorun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${vorun_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORUN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The hosts Debian packages that start a UCI engine: polyglot for xboard, or Scid and PyChess.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "polyglot, xboard | scid | pychess")
set(CPACK_DEBIAN_VORUN_PACKAGE_NAME vorun)
set(CPACK_DEBIAN_VORUN32_PACKAGE_NAME vorun32)
# First line the synopsis, then the long description.
file(READ ${vorun_packaging}/description CPACK_DEBIAN_VORUN_DESCRIPTION)
file(READ ${vorun_packaging}/description32 CPACK_DEBIAN_VORUN32_DESCRIPTION)
# dpkg-shlibdeps names vorun64's libraries (libc6, libstdc++6, libgcc-s1). Those of vorun32 are
# found in cpack-config.cmake: left to itself, dpkg-shlibdeps resolves them to the i386 packages
# wherever the i386 architecture is enabled, and they would merge into the amd64 names.
set(CPACK_DEBIAN_VORUN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_VORUN32_PACKAGE_SHLIBDEPS OFF)
# The ARM64 cross build packages its vorun64 as vorun for arm64. That executable is statically
# linked, as in the archive, so that it runs on any ARM64 distribution: no Depends, and lintian
# is told that the static linking is meant. There is no vorun32 to point to.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_DEBIAN_VORUN_PACKAGE_SHLIBDEPS OFF)
  string(REPLACE "built for x86-64," "built for ARM64," CPACK_DEBIAN_VORUN_DESCRIPTION
         "${CPACK_DEBIAN_VORUN_DESCRIPTION}")
  string(REGEX REPLACE " The package vorun32 adds[^.]*\\.\n*$" "\n" CPACK_DEBIAN_VORUN_DESCRIPTION
         "${CPACK_DEBIAN_VORUN_DESCRIPTION}")
  file(WRITE ${vorun_staged}/lintian-overrides "vorun: statically-linked-binary [usr/games/vorun64]\n")
  install(FILES ${vorun_staged}/lintian-overrides DESTINATION share/lintian/overrides RENAME vorun
          COMPONENT vorun)
endif()
set(CPACK_VORUN32_EXECUTABLE ${CMAKE_BINARY_DIR}/vorun32)
set(CPACK_VORUN_WORK_DIR ${CMAKE_BINARY_DIR}/packaging)
# The source archive (target package_source) holds the tracked tree, not builds or work folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/fuzz-work/" "/match-work/" "_TEST_DEEPENING\\.txt$")
set(CPACK_PROJECT_CONFIG_FILE ${vorun_packaging}/cpack-config.cmake)
include(CPack)

include(${vorun_packaging}/release.cmake)
