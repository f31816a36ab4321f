# Perft counts of the move generator, make, unmake and own-king test against published values.
# Included per architecture it defines the tests; run with -P it is the driver those tests call.

if(CMAKE_SCRIPT_MODE_FILE)
  # Runs vorun-perft once; fails unless it exits 0 and its last output line is EXPECTED.
  function(perft_run depth fen expected)
    set(flags)
    if(CHECK)
      set(flags --check)
    endif()
    # RUNNER: a cross build's emulator (Wine, qemu-user), as one space-separated command.
    separate_arguments(runner UNIX_COMMAND "${RUNNER}")
    execute_process(COMMAND ${runner} ${PERFT} ${flags} ${depth} ${fen}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    string(STRIP "${out}" out)
    string(REGEX MATCH "[^\n]*$" last "${out}")
    if(NOT status EQUAL 0 OR NOT last STREQUAL expected)
      message(FATAL_ERROR "perft ${flags} ${depth} \"${fen}\": expected ${expected}, "
                          "exit status ${status}, output:\n${out}\n${err}")
    endif()
  endfunction()

  if(DEFINED EPD)
    # Every line is "FEN ;D1 n ;D2 n ..."; each position is checked at DEPTH.
    file(STRINGS ${EPD} lines)
    set(positions 0)
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^([^;]+);(.*;)?D${DEPTH} ([0-9]+)")
        message(FATAL_ERROR "no D${DEPTH} count in: ${line}")
      endif()
      string(STRIP "${CMAKE_MATCH_1}" fen)
      perft_run(${DEPTH} "${fen}" ${CMAKE_MATCH_3})
      math(EXPR positions "${positions} + 1")
    endforeach()
    message(STATUS "${positions} positions match at depth ${DEPTH}")
  else()
    perft_run(${DEPTH} "${FEN}" ${EXPECTED})
  endif()
  return()
endif()

set(perft_driver ${CMAKE_CURRENT_LIST_FILE})
set(perft_tool $<TARGET_FILE:vorun-perft${VORUN_SUFFIX}>)
string(REPLACE ";" " " perft_runner "${CMAKE_CROSSCOMPILING_EMULATOR}")

# name, FEN, then depth/count pairs: the quick depths of every run.
set(perft_start "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
set(perft_kiwipete "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
set(perft_endgame "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1")
set(perft_promotions "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1")
set(perft_middlegame "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8")
set(perft_symmetric "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10")

# position, depth, published count, check flag, labels
set(perft_cases
  "start|5|4865609|OFF|"
  "kiwipete|4|4085603|OFF|"
  "endgame|5|674624|OFF|"
  "promotions|4|422333|OFF|"
  "middlegame|4|2103487|OFF|"
  "symmetric|4|3894594|OFF|"
  "start|3|8902|ON|"
  "kiwipete|3|97862|ON|"
  "endgame|4|43238|ON|"
  "promotions|3|9467|ON|"
  "middlegame|3|62379|ON|"
  "symmetric|3|89890|ON|"
  "start|6|119060324|OFF|slow"
  "kiwipete|5|193690690|OFF|slow")

foreach(case IN LISTS perft_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 position)
  list(GET fields 1 depth)
  list(GET fields 2 expected)
  list(GET fields 3 check)
  list(LENGTH fields field_count)
  set(labels "")
  if(field_count GREATER 4)
    list(GET fields 4 labels)
  endif()
  set(name perft${VORUN_BITS}-${position}-d${depth})
  if(check)
    string(APPEND name -check)
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DPERFT=${perft_tool} -DDEPTH=${depth} "-DFEN=${perft_${position}}"
                   -DEXPECTED=${expected} -DCHECK=${check} "-DRUNNER=${perft_runner}" -P ${perft_driver})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endforeach()

add_test(NAME perft${VORUN_BITS}-suite-d3-check
         COMMAND ${CMAKE_COMMAND} -DPERFT=${perft_tool} -DDEPTH=3 -DEPD=${CMAKE_SOURCE_DIR}/tests/data/perft-suite.epd
                 -DCHECK=ON "-DRUNNER=${perft_runner}" -P ${perft_driver})
