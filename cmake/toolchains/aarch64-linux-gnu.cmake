# Cross build for aarch64-linux-gnu: clang targeting it, with Debian's cross GCC installation for the
# C++ runtime, binutils and start files, and multiarch libraries; test programs run under qemu-user
# (no binfmt registration needed). clang compiles the test programs in half the time the cross GCC
# takes; the 32-bit leg keeps GCC, so both compilers build for ARM.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# -L: the cross C++ runtime lives under /usr/aarch64-linux-gnu; multiarch libraries (SQLite) are
# found in the host paths, which qemu falls back to.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
