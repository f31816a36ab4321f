# 64-bit ARM Linux (Raspberry Pi 3 and later, other ARM64 boards), with Debian's cross compiler
# (GCC 12 for aarch64-linux-gnu). Its programs run here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# The versioned name, from the package install-deps.sh installs (g++-12-aarch64-linux-gnu).
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++-12)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The executables are static, so no -L for the board's libraries is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
