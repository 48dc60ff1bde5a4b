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
  target_link_options(${name} PRIVATE "LINKER:--version-script=${script}" "LINKER:--no-undefined")
  set_target_properties(${name} PROPERTIES LINK_DEPENDS "${script}")
  set_property(GLOBAL APPEND PROPERTY CAM3A_DELIVERABLES ${name})
  set_property(GLOBAL PROPERTY CAM3A_EXPORTS_${name} "${D_EXPORTS}")
endfunction()

# cam3a_add_gtest(<name> SOURCES <src...> [LINK <libs...>])
#
# One GoogleTest program; every test case runs in a process of its own under ctest, since the
# libraries keep process-wide state (slots, log mask, callbacks, caches).
function(cam3a_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LINK} GTest::gtest GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # Tests that would exercise the emulator rather than our code (threads) skip themselves.
    target_compile_definitions(${name} PRIVATE CAM3A_EMULATED=1)
  endif()
  # CAM3A_TEST_LABEL (set in a test folder) labels its tests, so a leg can leave a library out.
  set(labels "")
  if(DEFINED CAM3A_TEST_LABEL)
    set(labels LABELS ${CAM3A_TEST_LABEL})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "CAM3A_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" ${labels})
endfunction()
