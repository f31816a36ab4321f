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

# One page describes both executables; each name finds it through a link.
set(vorun_man_pages ${vorun_staged}/vorun.6.gz)
set(vorun_docs ${CMAKE_SOURCE_DIR}/README.md ${vorun_packaging}/copyright ${vorun_staged}/changelog.gz
    ${vorun_packaging}/polyglot.ini)
foreach(executable ${vorun_executables})
  file(CREATE_LINK vorun.6.gz ${vorun_staged}/${executable}.6.gz SYMBOLIC)
  list(APPEND vorun_man_pages ${vorun_staged}/${executable}.6.gz)
  list(APPEND vorun_docs ${vorun_packaging}/${executable}.eng)
endforeach()

install(TARGETS ${vorun_executables} RUNTIME DESTINATION games)
install(FILES ${vorun_man_pages} DESTINATION share/man/man6)
install(FILES ${vorun_docs} DESTINATION share/doc/vorun)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORUN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# First line the synopsis, then the long description.
file(READ ${vorun_packaging}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
# dpkg-shlibdeps names the libraries of both executables: libc6, libstdc++6 and libgcc-s1 for
# vorun64, and their 32-bit builds for amd64 (libc6-i386, lib32stdc++6, lib32gcc-s1) for
# vorun32, all of them amd64 packages, so no i386 architecture needs to be enabled.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The source archive (target package_source) holds the tracked tree, not builds or work folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/fuzz-work/" "/match-work/" "_TEST_DEEPENING\\.txt$")
set(CPACK_PROJECT_CONFIG_FILE ${vorun_packaging}/cpack-config.cmake)
include(CPack)
