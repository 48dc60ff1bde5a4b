# cam3a_version_library(<target>): the project version names a shared library's file
# (lib<name>.so.0.2.4), its SONAME carries the major version (lib<name>.so.0: what a program
# records and loads at run time) and lib<name>.so is the development link that -l<name> finds.
# A program built against one major version never loads an incompatible next one.
function(cam3a_version_library target)
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()

# cam3a_add_deliverable(<name> EXPORTS <file> SOURCES <src...> LINK <libs...>)
#
# Builds lib<name>.so exporting exactly the C entry points listed in <file> (one name a line,
# '#' starts a comment). Everything else stays local through a generated version script, so
# two deliverables loaded into one host never interpose each other's process-wide state.
function(cam3a_add_deliverable name)
  cmake_parse_arguments(D "" "EXPORTS" "SOURCES;LINK" ${ARGN})
  file(STRINGS "${D_EXPORTS}" lines)
  set(globals "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      string(APPEND globals "    ${line};\n")
    endif()
  endforeach()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
  # Written only when its text changes: the library relinks on a changed export list, not on
  # every configure.
  file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global:\n${globals}  local:\n    *;\n};\n" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${D_EXPORTS}")

  add_library(${name} SHARED ${D_SOURCES})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/camera3a>)
  target_link_libraries(${name} PRIVATE ${D_LINK})
  target_link_options(${name} PRIVATE "LINKER:--version-script=${script}" ${CAM3A_NO_UNDEFINED})
  set_target_properties(${name} PROPERTIES LINK_DEPENDS "${script}")
  cam3a_version_library(${name})
  set_property(GLOBAL APPEND PROPERTY CAM3A_DELIVERABLES ${name})
  set_property(GLOBAL PROPERTY CAM3A_EXPORTS_${name} "${D_EXPORTS}")
endfunction()

# Test sources compiled in batches: up to CAM3A_TEST_BATCH of a program's own C++ test sources
# are included by one generated source and compiled as one. GCC instantiates the GoogleTest
# header's templates again at the end of every source (its precompiled header does not keep
# them), a second or more per source whatever the source holds, so fewer sources build the suite
# in far less time. A program's test sources therefore share one namespace: names in their
# anonymous namespaces and their macros must differ from file to file (a source that clashes wraps
# what follows its includes in a namespace named after the file). Library sources (a
# path with /src/), C sources and sources with options of their own compile alone; sources with
# definitions of their own (set after the program, hence the deferred call) are batched with
# those that have the same definitions.
# The generated source includes the others by paths relative to itself, so that a fresh clone
# elsewhere still finds it in ccache.
function(cam3a_batch_test_sources name)
  get_target_property(sources ${name} SOURCES)
  set(keep "")
  set(keys "")
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(flags ${source} COMPILE_FLAGS)
    get_source_file_property(dirs ${source} INCLUDE_DIRECTORIES)
    if(rel MATCHES "(^|/)src/" OR NOT source MATCHES "\\.cpp$" OR flags OR dirs
       OR (options AND NOT options STREQUAL "${CAM3A_TEST_OPT}"))
      list(APPEND keep ${source})
      continue()
    endif()
    get_source_file_property(defs ${source} COMPILE_DEFINITIONS)
    if(NOT defs)
      set(defs "")
    endif()
    string(MD5 key "${defs}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(defs_${key} "${defs}")
      set(paths_${key} "")
    endif()
    list(APPEND paths_${key} ${path})
  endforeach()
  set(batch 0)
  foreach(key IN LISTS keys)
    list(LENGTH paths_${key} count)
    set(index 0)
    set(content "")
    foreach(path IN LISTS paths_${key})
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_BINARY_DIR} ${path})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR index "${index} + 1")
      math(EXPR left "${index} % ${CAM3A_TEST_BATCH}")
      if(left EQUAL 0 OR index EQUAL count)
        set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_batch${batch}.cpp")
        file(CONFIGURE OUTPUT "${file}" CONTENT "// Test sources compiled as one (cmake/Deliverable.cmake).\n${content}")
        list(APPEND keep ${file})
        if(defs_${key})
          set_property(SOURCE ${file} PROPERTY COMPILE_DEFINITIONS "${defs_${key}}")
        endif()
        # GCC warns of a class with a base in an anonymous namespace outside the main file
        # (a fixture's tests): meant for headers that several sources include, not for these.
        set_property(SOURCE ${file} PROPERTY COMPILE_OPTIONS ${CAM3A_TEST_OPT}
          $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        set(content "")
        math(EXPR batch "${batch} + 1")
      endif()
    endforeach()
  endforeach()
  set_property(TARGET ${name} PROPERTY SOURCES ${keep})
endfunction()

# cam3a_add_gtest(<name> SOURCES <src...> [LINK <libs...>] [LABELS <labels...>]
#                 [LOCK <resource> LOCK_TESTS <regex>])
#
# One GoogleTest program; every test case runs in a process of its own under ctest, since the
# libraries keep process-wide state (slots, log mask, callbacks, caches).
#
# A folder builds one program for its tests (more only where a program must link different
# code, such as another deliverable's share_LibraryInfo): every program links the big static
# libraries again. Its sources share one precompiled GoogleTest header (CAM3A_GTEST_PCH). A
# definition that carries an absolute path (a library's build path, a source folder) goes on the
# one source that reads it (set_source_files_properties), not on the program: the other sources
# then compile alike in every clone, and a fresh clone in another folder finds them in ccache.
#
# Labels decide which legs run a test. Each test gets the labels of its program (LABELS) and of
# its folder (CAM3A_TEST_LABEL, set before the call). The 32-bit ARM leg (tools/arm.sh armhf)
# builds and runs only the programs labelled arm32; every other leg runs every test. Label a
# program arm32 when it tests code that ships in the 32-bit build (libsallow and what it links:
# libVaultrix_VER_ALL, the database accessor, the auto-exposure schema accessor, the shared
# utilities) or checks what a 32-bit target can get wrong: the layout of C records (sizes,
# offsets) and the fixed-point and integer arithmetic, for instance
#   cam3a_add_gtest(ae_math_test SOURCES ae_math_test.cpp LINK cam3a_ae_pline LABELS arm32)
# Target tests_<label> builds the programs of a label.
#
# LOCK: the tests whose names match LOCK_TESTS share something outside their scratch folders (a
# fixed file name the library writes, say) and never run at the same time under ctest -j.
function(cam3a_add_gtest name)
  cmake_parse_arguments(T "" "LOCK;LOCK_TESTS" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(CAM3A_TEST_BATCH GREATER 1)
    # (A deferred call's arguments are read when it runs: the name goes in now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL cam3a_batch_test_sources [[${name}]])")
  endif()
  target_link_libraries(${name} PRIVATE ${T_LINK} GTest::gtest GTest::gtest_main)
  if(CAM3A_SANITIZE)
    # Under the sanitizers a test program's start is mostly the dynamic loader applying some
    # 400,000 relative relocations (the sanitizers' tables of globals): linked at a fixed address
    # it starts in about two thirds of the time, and every test is a process of its own.
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # A test source compiles at CAM3A_TEST_OPT (the libraries it tests keep the build's own level):
  # GoogleTest's assertions make large functions that cost the optimiser far more than the
  # optimised test code ever saves. A library source compiled into a test program (a path with
  # /src/) keeps the build's level and so cannot share the precompiled header.
  set(library_sources "")
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    if(path MATCHES "(^|/)src/")
      list(APPEND library_sources ${source})
    elseif(CAM3A_TEST_OPT)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${CAM3A_TEST_OPT})
    endif()
  endforeach()
  if(CAM3A_GTEST_PCH)
    # One precompiled GoogleTest header for every test program: made once per build, it saves
    # each test source the parse of gtest.h. (A header of its own costs a program more than its
    # few sources save.) It is made without the programs' definitions, which gtest.h never reads.
    if(NOT TARGET cam3a_gtest_pch)
      set(stub "${CMAKE_BINARY_DIR}/cam3a_gtest_pch.cpp")
      file(CONFIGURE OUTPUT "${stub}" CONTENT "// Holds the precompiled GoogleTest header of the test programs.\n")
      add_library(cam3a_gtest_pch OBJECT "${stub}")
      target_link_libraries(cam3a_gtest_pch PRIVATE GTest::gtest)
      target_precompile_headers(cam3a_gtest_pch PRIVATE <gtest/gtest.h>)
      # Made as the programs' sources are compiled (position-independent executable code).
      set_target_properties(cam3a_gtest_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(cam3a_gtest_pch PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} ${CAM3A_TEST_OPT})
    endif()
    target_precompile_headers(${name} REUSE_FROM cam3a_gtest_pch)
    # The C sources of a test (record layouts as C sees them) compile as they are.
    foreach(source IN LISTS T_SOURCES)
      if(source MATCHES "\\.c$" OR source IN_LIST library_sources)
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Tests that would exercise the emulator rather than our code (threads) skip themselves.
    target_compile_definitions(${name} PRIVATE CAM3A_EMULATED=1)
  endif()
  set(labels ${T_LABELS} ${CAM3A_TEST_LABEL})
  list(REMOVE_DUPLICATES labels)
  foreach(label IN LISTS labels)
    if(NOT TARGET tests_${label})
      add_custom_target(tests_${label})
    endif()
    add_dependencies(tests_${label} ${name})
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "CAM3A_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  # The labels and locks are set by a script that ctest reads after the discovered list: the
  # discovery's own PROPERTIES keeps only the first label of a list.
  set(props "")
  if(labels)
    string(APPEND props "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  endif()
  if(T_LOCK)
    string(APPEND props "foreach(test IN LISTS ${name}_TESTS)\n  if(test MATCHES \"${T_LOCK_TESTS}\")\n"
      "    set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK \"${T_LOCK}\")\n  endif()\nendforeach()\n")
  endif()
  if(props)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_props.cmake")
    file(CONFIGURE OUTPUT "${script}" @ONLY CONTENT "${props}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()
