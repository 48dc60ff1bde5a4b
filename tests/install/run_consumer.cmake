# cmake -P script: install, then build and run the consumer both ways.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
# Beside the demo host: the plot scripts and the replay programs.
foreach(program cam3a_host ae_replay awb_replay plot_ae.sh plot_af.sh plot_awb.sh plot_setup.sh)
  if(NOT EXISTS "${prefix}/bin/${program}")
    message(FATAL_ERROR "the install tree has no bin/${program}")
  endif()
endforeach()
# The installed host finds its photographs beside it: a white-balance run from the install tree.
run("${prefix}/bin/cam3a_host" --light D65 --frames 8)
if(NOT last_output MATCHES "white-balance summary")
  message(FATAL_ERROR "the installed host ran no white balance: ${last_output}")
endif()

# find_package
run(${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${WORK_DIR}/cmake-build" -G "${GENERATOR}"
    -DCMAKE_PREFIX_PATH=${prefix} -DUSE_PKGCONFIG=OFF)
run(${CMAKE_COMMAND} --build "${WORK_DIR}/cmake-build")
run("${WORK_DIR}/cmake-build/consumer")
if(NOT last_output MATCHES "\\$Rev: 6101 \\$")
  message(FATAL_ERROR "unexpected consumer output: ${last_output}")
endif()
# The minimal host's exposure loop settles near the built-in tuning's target.
if(NOT last_output MATCHES "AE frame 16: exposed [0-9.]+ ms, metered 5[01][0-9] of target 512")
  message(FATAL_ERROR "the consumer's exposure loop did not settle: ${last_output}")
endif()

# pkg-config
run(${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig"
    ${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${WORK_DIR}/pc-build" -G "${GENERATOR}" -DUSE_PKGCONFIG=ON)
run(${CMAKE_COMMAND} --build "${WORK_DIR}/pc-build")
run(${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${prefix}/lib" "${WORK_DIR}/pc-build/consumer")
if(NOT last_output MATCHES "\\$DateUTC: 2022-10-14 01:14:10Z \\$")
  message(FATAL_ERROR "unexpected consumer output: ${last_output}")
endif()
