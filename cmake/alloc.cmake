# A test program with a counting allocator: a go command must not touch the heap.
if(VORUN_TESTS)
  file(GLOB alloc_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/alloc/*.cpp)
  # With the standard-input and standard-output helpers shared with the unit tests.
  add_executable(vorun-alloc${VORUN_SUFFIX} ${alloc_sources} ${CMAKE_SOURCE_DIR}/tests/support/stdout_capture.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/waiting_input.cpp)
  target_include_directories(vorun-alloc${VORUN_SUFFIX} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(vorun-alloc${VORUN_SUFFIX} PRIVATE vorun_core${VORUN_BITS} gtest${VORUN_BITS})
  target_compile_options(vorun-alloc${VORUN_SUFFIX} PRIVATE ${VORUN_WARNINGS})
  add_test(NAME alloc${VORUN_BITS} COMMAND vorun-alloc${VORUN_SUFFIX})
  # The search opens its log file in the working directory; keep it out of the build tree's root.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/alloc-work${VORUN_SUFFIX})
  set_tests_properties(alloc${VORUN_BITS} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/alloc-work${VORUN_SUFFIX})
endif()
