# Install tree: the four deliverables, libVaultrix_VER_ALL, the exported headers, a CMake
# package (find_package(camera3a)) and pkg-config files, so a camera host finds them as usual.
include(CMakePackageConfigHelpers)

install(TARGETS Vaultrix_VER_ALL merrow sallow tindle corvin
  EXPORT camera3aTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/camera3a)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/camera3a
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/vaultrix/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT camera3aTargets NAMESPACE camera3a:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/camera3a)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/camera3aConfig.cmake.in
  ${PROJECT_BINARY_DIR}/camera3aConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/camera3a)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/camera3aConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/camera3aConfig.cmake ${PROJECT_BINARY_DIR}/camera3aConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/camera3a)

foreach(pc merrow sallow tindle corvin)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pkgconfig.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The call contract, the licence, the notice and the changelog beside the headers that point to them.
install(FILES ${PROJECT_SOURCE_DIR}/docs/api.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Built with the test suite, the demo host contains GoogleTest (its tuning writers are the test
# fixtures), so its notice goes with the host: the copyright file of the system's GoogleTest
# package (Debian's libgtest-dev by default).
if(CAM3A_TESTS)
  set(CAM3A_GTEST_NOTICE "/usr/share/doc/libgtest-dev/copyright" CACHE FILEPATH
    "GoogleTest's copyright and licence text, installed with the demo host that contains it")
  if(EXISTS "${CAM3A_GTEST_NOTICE}")
    install(FILES "${CAM3A_GTEST_NOTICE}" DESTINATION ${CMAKE_INSTALL_DOCDIR}/third-party/googletest
      RENAME copyright)
  else()
    message(WARNING "GoogleTest's notice ${CAM3A_GTEST_NOTICE} not found: the install tree's cam3a_host "
      "contains GoogleTest without it (set CAM3A_GTEST_NOTICE to the file)")
  endif()
endif()
