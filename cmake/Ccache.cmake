# Compiles through ccache when it is installed (CAM3A_CCACHE). The cache is keyed on paths
# relative to the source root, so a clone in another folder (CI's fresh clone) hits what an
# earlier build of the same sources left in the cache.
option(CAM3A_CCACHE "Compile through ccache when it is installed" ON)

# A launcher of one's own is kept; a bare ccache gets the settings below.
if(CAM3A_CCACHE AND (NOT CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_CXX_COMPILER_LAUNCHER MATCHES "^([^;]*/)?ccache$"))
  find_program(CAM3A_CCACHE_PROGRAM ccache)
  find_program(CAM3A_ENV_PROGRAM env)
  if(CAM3A_CCACHE_PROGRAM AND CAM3A_ENV_PROGRAM)
    set(_launcher ${CAM3A_ENV_PROGRAM}
      # Absolute paths under the source root (sources, include folders, the build folder inside
      # it) are hashed and compiled as relative ones.
      "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
      # The working folder is not hashed for objects with debug information either; a hit may
      # carry the other clone's build folder as its compilation folder, which only a debugger
      # reads.
      CCACHE_NOHASHDIR=1
      # Precompiled headers are created within the build, just before the objects that use them.
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CAM3A_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  endif()
endif()
