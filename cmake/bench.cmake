# The bench reads its positions from the source tree; its signature is checked for each build.
target_compile_definitions(vorun-bench${VORUN_SUFFIX} PRIVATE
  VORUN_BENCH_FENS="${CMAKE_SOURCE_DIR}/tests/data/bench.fens")

add_test(NAME bench_signature${VORUN_BITS}
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/bench-check.sh --binary $<TARGET_FILE:vorun-bench${VORUN_SUFFIX}>)
set_tests_properties(bench_signature${VORUN_BITS} PROPERTIES LABELS bench TIMEOUT 600)
