# 32-bit x86 Windows, with Debian's MinGW-w64 cross compiler (g++-mingw-w64-i686). Its programs
# run here under Wine's 32-bit part (wine32, from the i386 architecture).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VORUN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
