# The bench reads its positions from the source tree; its signature is checked for each build.
if(NOT TARGET vorun-bench${VORUN_SUFFIX})
  return()
endif()
target_compile_definitions(vorun-bench${VORUN_SUFFIX} PRIVATE
  VORUN_BENCH_FENS="${CMAKE_SOURCE_DIR}/tests/data/bench.fens")

add_test(NAME bench_signature${VORUN_BITS}
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/bench-check.sh --binary $<TARGET_FILE:vorun-bench${VORUN_SUFFIX}>)
# A cross build's programs run under the toolchain's emulator (Wine, qemu-user).
string(REPLACE ";" " " vorun_runner "${CMAKE_CROSSCOMPILING_EMULATOR}")
set_tests_properties(bench_signature${VORUN_BITS} PROPERTIES LABELS bench TIMEOUT 1200
  ENVIRONMENT "VORUN_RUNNER=${vorun_runner}")
