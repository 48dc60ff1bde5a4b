# Cross build for arm-linux-gnueabihf with Debian's cross compiler and multiarch libraries; test programs
# run under qemu-user (no binfmt registration needed).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# -L: the cross C++ runtime lives under /usr/arm-linux-gnueabihf; multiarch libraries (SQLite) are
# found in the host paths, which qemu falls back to.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
# The "parameter passing changed in GCC 7.1" notes concern mixing with objects built by GCC
# older than 7.1, which never happens here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
