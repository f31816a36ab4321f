# What both Windows toolchains share: Debian's MinGW-w64 cross compiler for VORUN_MINGW_TRIPLE,
# its own folder for libraries and headers, and Wine to run the programs in the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_CXX_COMPILER ${VORUN_MINGW_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VORUN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
