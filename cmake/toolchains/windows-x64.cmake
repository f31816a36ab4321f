# 64-bit Windows, with Debian's MinGW-w64 cross compiler (g++-mingw-w64-x86-64). Its programs
# run here under Wine, which the tests use as the emulator.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORUN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
