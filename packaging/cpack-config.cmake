# Read by cpack before it builds a package. The Debian packages need dpkg-shlibdeps, without
# which they would carry no Depends at all; the source archive keeps the tree's own paths.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(VORUN_SHLIBDEPS dpkg-shlibdeps)
  if(NOT VORUN_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found: install dpkg-dev (bash scripts/install-deps.sh)")
  endif()
  list(FIND CPACK_COMPONENTS_ALL vorun32 vorun32_index)
  if(NOT vorun32_index EQUAL -1)
    # vorun32's libraries come from amd64's 32-bit packages (libc6-i386, lib32stdc++6,
    # lib32gcc-s1). dpkg-shlibdeps searches the i386 multiarch folder before theirs, so with the
    # i386 architecture enabled it would name libc6 and the like; pointed first at the folder
    # that libc6-i386 fills, it finds their libraries and their symbols files give the versions.
    execute_process(COMMAND dpkg -L libc6-i386 OUTPUT_VARIABLE files RESULT_VARIABLE status)
    string(REGEX MATCH "[^\n]*/libc\\.so\\.6\n" libc "${files}")
    if(NOT status EQUAL 0 OR NOT libc)
      message(FATAL_ERROR "libc6-i386 is not installed: install g++-multilib (bash scripts/install-deps.sh)")
    endif()
    get_filename_component(lib32 "${libc}" DIRECTORY)
    set(work ${CPACK_VORUN_WORK_DIR}/shlibdeps32)
    file(MAKE_DIRECTORY ${work}/debian)
    file(TOUCH ${work}/debian/control)
    execute_process(COMMAND ${VORUN_SHLIBDEPS} -l${lib32} -O ${CPACK_VORUN32_EXECUTABLE}
      WORKING_DIRECTORY ${work} OUTPUT_VARIABLE shlibs ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REGEX REPLACE "^shlibs:Depends=([^\n]*)\n?$" "\\1" depends "${shlibs}")
    foreach(package libc6-i386 lib32stdc\\+\\+6 lib32gcc-s1)
      if(NOT status EQUAL 0 OR NOT depends MATCHES "(^|, )${package} ")
        message(FATAL_ERROR "dpkg-shlibdeps -l${lib32} on vorun32 gave '${depends}' ${errors}")
      endif()
    endforeach()
    set(CPACK_DEBIAN_VORUN32_PACKAGE_DEPENDS "${depends}, vorun (= ${CPACK_PACKAGE_VERSION})")
  endif()
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
