# The whole output of the engine over fixed command sets, nps figures masked, against the
# digests in tests/data/output-digests.txt; once, a check of that script with a stand-in engine.
add_test(NAME output_digest${VORUN_BITS}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/output-digest.sh --binary $<TARGET_FILE:vorun${VORUN_BITS}>)
string(REPLACE ";" " " vorun_runner "${CMAKE_CROSSCOMPILING_EMULATOR}")
set_tests_properties(output_digest${VORUN_BITS} PROPERTIES LABELS bench TIMEOUT 1200
  ENVIRONMENT "VORUN_RUNNER=${vorun_runner}")

if(VORUN_BITS STREQUAL "64" AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME output_digest_script COMMAND bash ${CMAKE_SOURCE_DIR}/tests/digest/self_test.sh)
  set_tests_properties(output_digest_script PROPERTIES LABELS bench TIMEOUT 120)
endif()
