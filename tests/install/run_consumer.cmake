# cmake -P script: install; check the libraries' file names, SONAMEs and versions, the versions of
# the CMake package and the pkg-config files, and the notices; build the consumer through
# find_package and through plain pkg-config; run it on the demo's tuning and without a tuning;
# check docs/api.md's statements with the contract program built beside it.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(version "${PROJECT_VERSION}")
string(REGEX MATCH "^[0-9]+" major "${version}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
  set(last_error "${err}" PARENT_SCOPE)
endfunction()

# The libraries' own lines in a program's output: theirs begin with a bracketed tag, the
# consumer's never do; the consumer shows a library's error lines as "library: ...".
function(library_lines text out_var)
  string(REPLACE "\n" ";" lines "${text}")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[" OR line MATCHES "^library: ")
      list(APPEND found "${line}")
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

# Each library: lib<name>.so.<version>, the SONAME link lib<name>.so.<major> to it, and the
# development link lib<name>.so to that; the SONAME recorded in the file is lib<name>.so.<major>.
foreach(lib Vaultrix_VER_ALL merrow sallow tindle corvin)
  set(real "${prefix}/lib/lib${lib}.so.${version}")
  if(NOT EXISTS "${real}" OR IS_SYMLINK "${real}")
    message(FATAL_ERROR "the install tree has no file lib${lib}.so.${version}")
  endif()
  foreach(pair "lib${lib}.so.${major}>lib${lib}.so.${version}" "lib${lib}.so>lib${lib}.so.${major}")
    string(REPLACE ">" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 target)
    file(READ_SYMLINK "${prefix}/lib/${link}" points_to)
    if(NOT IS_SYMLINK "${prefix}/lib/${link}" OR NOT points_to STREQUAL target)
      message(FATAL_ERROR "lib/${link} should be a link to ${target}, is '${points_to}'")
    endif()
  endforeach()
  run(${READELF} -d "${real}")
  if(NOT last_output MATCHES "\\(SONAME\\)[^\n]*\\[lib${lib}\\.so\\.${major}\\]")
    message(FATAL_ERROR "lib${lib}.so.${version} has not the SONAME lib${lib}.so.${major}:\n${last_output}")
  endif()
endforeach()
file(READ "${prefix}/lib/pkgconfig/merrow.pc" pc)
if(NOT pc MATCHES "\nVersion: ${version}\n")
  message(FATAL_ERROR "merrow.pc is not version ${version}:\n${pc}")
endif()
file(READ "${prefix}/lib/cmake/camera3a/camera3aConfigVersion.cmake" package)
if(NOT package MATCHES "\nset\\(PACKAGE_VERSION \"${version}\"\\)\n")
  message(FATAL_ERROR "the CMake package is not version ${version}")
endif()

# The call contract the headers point to, the licence, the notice and the changelog; the
# installed cam3a_host contains GoogleTest, so GoogleTest's notice comes with it.
foreach(doc api.md LICENSE NOTICE CHANGELOG.md third-party/googletest/copyright)
  if(NOT EXISTS "${prefix}/share/doc/camera3a/${doc}")
    message(FATAL_ERROR "the install tree has no share/doc/camera3a/${doc}")
  endif()
endforeach()
file(READ "${prefix}/share/doc/camera3a/LICENSE" text)
if(NOT text MATCHES "^camera3a\nCopyright 2026 The camera3a Authors\n")
  message(FATAL_ERROR "the installed LICENSE does not begin with the project's copyright line")
endif()
file(READ "${prefix}/share/doc/camera3a/third-party/googletest/copyright" text)
if(NOT text MATCHES "Copyright 2008, Google Inc\\." OR NOT text MATCHES "Redistributions in binary form")
  message(FATAL_ERROR "the installed GoogleTest notice is not GoogleTest's copyright and licence")
endif()
file(READ "${prefix}/share/doc/camera3a/NOTICE" text)
if(NOT text MATCHES "third-party/googletest/copyright")
  message(FATAL_ERROR "the installed NOTICE does not say where GoogleTest's notice is")
endif()
file(READ "${prefix}/share/doc/camera3a/CHANGELOG.md" text)
string(REPLACE "." "\\." version_re "${version}")
if(NOT text MATCHES "\n## ${version_re} \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)\n")
  message(FATAL_ERROR "the installed CHANGELOG.md does not date version ${version}")
endif()

# Beside the demo host: the plot scripts and the replay programs.
foreach(program cam3a_host cam3a_tuning ae_replay awb_replay plot_ae.sh plot_af.sh plot_awb.sh plot_setup.sh)
  if(NOT EXISTS "${prefix}/bin/${program}")
    message(FATAL_ERROR "the install tree has no bin/${program}")
  endif()
endforeach()
# An installed plot script run through a link (one in a folder on PATH, and a link to that link)
# finds its set-up script beside the file the links lead to; its help says so.
file(MAKE_DIRECTORY "${WORK_DIR}/on path" "${WORK_DIR}/again")
foreach(script plot_ae.sh plot_af.sh plot_awb.sh)
  file(CREATE_LINK "${prefix}/bin/${script}" "${WORK_DIR}/on path/${script}" SYMBOLIC)
  file(CREATE_LINK "${WORK_DIR}/on path/${script}" "${WORK_DIR}/again/${script}" SYMBOLIC)
  foreach(link "${WORK_DIR}/on path/${script}" "${WORK_DIR}/again/${script}")
    run("${link}" --help)
    if(NOT last_output MATCHES "^usage: ${script} " OR NOT last_error STREQUAL "")
      message(FATAL_ERROR "${link} --help:\n${last_output}\n${last_error}")
    endif()
  endforeach()
endforeach()
# Help is help for the installed host and tuning dump.
foreach(program cam3a_host cam3a_tuning)
  run("${prefix}/bin/${program}" --help)
  if(NOT last_output MATCHES "^usage: ${program} ")
    message(FATAL_ERROR "${program} --help:\n${last_output}\n${last_error}")
  endif()
endforeach()
run("${prefix}/bin/cam3a_host" --version)
if(NOT last_output MATCHES "^cam3a_host \\(camera3a\\) ${version}\nlibmerrow\\.so\\.${major} ")
  message(FATAL_ERROR "unexpected cam3a_host --version: ${last_output}")
endif()
# The installed host finds its photographs beside it: a white-balance run from the install tree.
# It keeps the demo's tuning for the consumer.
set(tuning "${WORK_DIR}/tuning")
run("${prefix}/bin/cam3a_host" --light D65 --frames 8 --keep-tuning "${tuning}")
if(NOT last_output MATCHES "white-balance summary")
  message(FATAL_ERROR "the installed host ran no white balance: ${last_output}")
endif()

# What a program runs is none of its outputs. The host's --csv at each library under lib/ (each
# file and each link to it) and at the program itself (by its name and by a link to it) is
# refused, exit 1, one line, nothing on standard output. The replay programs make their logs'
# names themselves: a link standing at such a name, to a library they load or to the program
# itself, is left as it is and the run writes under the next free name. After every run lib/ and
# the programs are byte for byte as installed, and no file of a refused run is left.
function(installed_snapshot out_var)
  file(GLOB names LIST_DIRECTORIES false "${prefix}/lib/*.so*")
  list(APPEND names "${prefix}/bin/cam3a_host" "${prefix}/bin/ae_replay" "${prefix}/bin/awb_replay")
  set(entries "")
  foreach(name IN LISTS names)
    if(IS_SYMLINK "${name}")
      file(READ_SYMLINK "${name}" to)
      list(APPEND entries "${name} -> ${to}")
    else()
      file(SHA256 "${name}" hash)
      list(APPEND entries "${name} ${hash}")
    endif()
  endforeach()
  set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()
installed_snapshot(installed)
set(refused "(a library the run loads|a library the program has loaded|the program itself) [^\n]*\n$")
file(GLOB libraries LIST_DIRECTORIES false "${prefix}/lib/*.so*")
file(CREATE_LINK "${prefix}/bin/cam3a_host" "${WORK_DIR}/host link" SYMBOLIC)
file(MAKE_DIRECTORY "${WORK_DIR}/csv")
foreach(target IN LISTS libraries ITEMS "${prefix}/bin/cam3a_host" "${WORK_DIR}/host link")
  execute_process(COMMAND "${prefix}/bin/cam3a_host" --frames 3 --csv "${target}"
    WORKING_DIRECTORY "${WORK_DIR}/csv" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "^cam3a_host: cannot write [^\n]*: it is ${refused}")
    message(FATAL_ERROR "--csv ${target} (${rc}) was not refused as the run's own:\n${out}\n${err}")
  endif()
  installed_snapshot(now)
  if(NOT now STREQUAL installed)
    message(FATAL_ERROR "--csv ${target} changed the install tree:\n${now}")
  endif()
endforeach()
file(GLOB left "${WORK_DIR}/csv/*" "${prefix}/lib/*.*.*.*" "${prefix}/bin/*.*")
list(FILTER left EXCLUDE REGEX "/bin/plot_[a-z_]+\\.sh$|\\.so\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
if(left)
  message(FATAL_ERROR "a refused --csv left files behind: ${left}")
endif()
# The replays write their logs into the current folder under names of their own, with the time to
# the second: a link of each name the run may take (6 seconds from now) leads to the target.
file(MAKE_DIRECTORY "${WORK_DIR}/replay/dump/bin" "${WORK_DIR}/replay/data" "${WORK_DIR}/replay/run")
file(WRITE "${WORK_DIR}/replay/record.csv" "")
file(WRITE "${WORK_DIR}/replay/list_cd.csv"
  "cam,0,tid,1,dp,1,frm,0,api_AWB_ALGO_CTRL_SET_MODE,1001,state,1,log,in0,1,1,1,\n")
set(ae_run "${prefix}/bin/ae_replay" -log 0 -f "${WORK_DIR}/replay/dump" -d "${WORK_DIR}/replay/record.csv"
  -db "${tuning}")
set(awb_run "${prefix}/bin/awb_replay" -log 0 -f "${WORK_DIR}/replay/data" -d "${WORK_DIR}/replay/list_cd.csv")
foreach(case
    "ae_replay|test_log_0_|_rd|${prefix}/bin/ae_replay"
    "ae_replay|test_log_0_|_rd|${prefix}/lib/libVaultrix_VER_ALL.so.${major}"
    "awb_replay|test_log_|_cd|${prefix}/bin/awb_replay"
    "awb_replay|test_log_|_cd|${prefix}/lib/libtindle.so.${major}"
    "awb_replay|test_log_|_cd|${prefix}/lib/libVaultrix_VER_ALL.so.${major}")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 program)
  list(GET case 1 name_head)
  list(GET case 2 name_tail)
  list(GET case 3 target)
  file(GLOB old "${WORK_DIR}/replay/run/*")
  if(old)
    file(REMOVE ${old})
  endif()
  set(ENV{LINK_TARGET} "${target}")
  set(ENV{LINK_HEAD} "${WORK_DIR}/replay/run/${name_head}")
  set(ENV{LINK_TAIL} "${name_tail}")
  # (No semicolon in the script: run() takes its arguments as a list.)
  run(sh -c [[
now=$(date +%s)
for i in 0 1 2 3 4 5
do
  ln -s "$LINK_TARGET" "$LINK_HEAD$(date -d "@$((now + i))" +%Y_%m%d_%H%M%S)$LINK_TAIL" || exit 1
done
]])
  file(GLOB placed "${WORK_DIR}/replay/run/*")
  if(program STREQUAL "ae_replay")
    set(command ${ae_run})
  else()
    set(command ${awb_run})
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${WORK_DIR}/replay/run"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  installed_snapshot(now)
  set(links_kept TRUE)
  foreach(link IN LISTS placed)
    file(READ_SYMLINK "${link}" to)
    if(NOT IS_SYMLINK "${link}" OR NOT to STREQUAL target)
      set(links_kept FALSE)
    endif()
  endforeach()
  file(GLOB after "${WORK_DIR}/replay/run/*")
  list(REMOVE_ITEM after ${placed})
  # (Exit 1 is a replay that ran and did not pass: these records are a stand-in.)
  if(rc GREATER 1 OR NOT now STREQUAL installed OR NOT links_kept OR NOT after MATCHES "${name_head}[0-9_]+${name_tail}_1")
    message(FATAL_ERROR "${program} with links at its names to ${target} (${rc}) wrote through them or under no name of its own:\n${out}\n${err}\n${now}\n${after}")
  endif()
endforeach()

# A normal run of the consumer: no library line on either stream; the exposure settles on the
# target without passing it; the white balance makes the grey card grey; the focus search ends
# near the sharpest position.
function(check_normal_run what)
  library_lines("${last_output}${last_error}" lines)
  if(lines OR NOT last_error STREQUAL "")
    message(FATAL_ERROR "${what}: library lines or errors in a normal run:\n${last_output}\n${last_error}")
  endif()
  string(REGEX MATCHALL "AE frame +[0-9]+: exposed [0-9.]+ ms, metered [0-9]+ of target [0-9]+" ae "${last_output}")
  list(LENGTH ae frames)
  if(frames LESS 10)
    message(FATAL_ERROR "${what}: too few auto-exposure frames:\n${last_output}")
  endif()
  set(previous 4096)
  foreach(line IN LISTS ae)
    string(REGEX REPLACE ".*metered ([0-9]+) of target ([0-9]+)" "\\1;\\2" mt "${line}")
    list(GET mt 0 metered)
    list(GET mt 1 target)
    # From 1000 down to the target: never further from it than the frame before, never below it
    # (past it) by more than 1 %.
    math(EXPR floor "${target} - ${target} / 100")
    if(metered GREATER previous OR metered LESS floor)
      message(FATAL_ERROR "${what}: the exposure swung (${line}):\n${last_output}")
    endif()
    set(previous ${metered})
  endforeach()
  math(EXPR ceiling "${target} + ${target} / 20")
  if(metered GREATER ceiling)
    message(FATAL_ERROR "${what}: the exposure did not settle within 5 % of the target:\n${last_output}")
  endif()
  if(NOT last_output MATCHES "AWB: a grey card under D65 reads R ([0-9]+) G ([0-9]+) B ([0-9]+)")
    message(FATAL_ERROR "${what}: no white-balance scene line:\n${last_output}")
  endif()
  set(grey ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  string(REGEX MATCHALL "AWB frame +[0-9]+: gains R [0-9]+ G [0-9]+ B [0-9]+" awb "${last_output}")
  list(LENGTH awb awb_frames)
  if(awb_frames LESS 5)
    message(FATAL_ERROR "${what}: too few white-balance frames:\n${last_output}")
  endif()
  list(GET awb -1 last)
  string(REGEX REPLACE ".*gains R ([0-9]+) G ([0-9]+) B ([0-9]+)" "\\1;\\2;\\3" gains "${last}")
  # Each channel of the grey times its gain (Q9): within 2 % of the green channel's.
  set(balanced "")
  foreach(c 0 1 2)
    list(GET grey ${c} v)
    list(GET gains ${c} g)
    math(EXPR p "${v} * ${g}")
    list(APPEND balanced ${p})
  endforeach()
  list(GET balanced 1 green)
  foreach(p IN LISTS balanced)
    math(EXPR off "(${p} - ${green}) * 100 / ${green}")
    if(off GREATER 2 OR off LESS -2)
      message(FATAL_ERROR "${what}: the white balance leaves the grey card coloured (${last}):\n${last_output}")
    endif()
  endforeach()
  if(NOT last_output MATCHES "AF frame +[0-9]+: lens [0-9]+, command [0-9]+, FV [1-9][0-9]*")
    message(FATAL_ERROR "${what}: no focus frame with an FV:\n${last_output}")
  endif()
  if(NOT last_output MATCHES "AF: the lens rests at ([0-9]+) \\(the scene is sharpest at ([0-9]+)\\)")
    message(FATAL_ERROR "${what}: no focus result:\n${last_output}")
  endif()
  math(EXPR off "${CMAKE_MATCH_1} - ${CMAKE_MATCH_2}")
  if(off GREATER 20 OR off LESS -20)
    message(FATAL_ERROR "${what}: the focus search ended away from the sharpest position:\n${last_output}")
  endif()
endfunction()

# find_package, with the version a user asks for.
run(${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${WORK_DIR}/cmake-build" -G "${GENERATOR}"
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/cmake-build")
run("${WORK_DIR}/cmake-build/consumer" "${tuning}")
if(NOT last_output MATCHES "\\$Rev: 6101 \\$")
  message(FATAL_ERROR "unexpected consumer output: ${last_output}")
endif()
check_normal_run("find_package build")
# docs/api.md's statements as a host built from the installed package meets them (the contract
# program, tests/install/consumer/contract.c): each statement, then what its line reads.
set(statements
  "AE_EXT_CTRL_GET_EV_INFO needs a platform: 0 before it"
  "ev info before the platform: result 0, ev 0,"
  "it sets the EV of the entries whose valid word is 1 (10 ms at 1x, ISO base 100, f/2.0: 3644) and copies the others"
  "ev info: result 1, ev 3644, other entry ev 1234"
  "it returns 1 also when it computed nothing: an item of another size, with an error line"
  "ev info of a short item: result 1, ev 0,"
  "it says so in an error line"
  "ev info of a short item: 1 error lines"
  "an unknown control id returns 1 with a warning line"
  "unknown control: result 1, line \"[ae_algo_ctrl][0] warning, unknown ctrl item, type:3\""
  "an unknown query id returns 1 with a warning line"
  "unknown query: result 1, line \"[ae_algo_ext][0] warning, unknown ctrl item, type:8\""
  "every item and no face: the face, AI-face and AI-scene warnings every frame, nothing else"
  "ae every item: 48 lines: [is_aisa_ready_v7_0] [get_fd_stat_v7_0] [get_aifa_stat_v7_0] | "
  "without the colour item: the pregain line every frame"
  "ae without the colour item: 64 lines: [is_aisa_ready_v7_0] [get_bin_calc_v7_0] [get_fd_stat_v7_0] [get_aifa_stat_v7_0] | "
  "without the histogram counts: the hist-data line every frame"
  "ae without the histogram counts: 64 lines: [is_stat_ready_v7_0] [is_aisa_ready_v7_0] [get_fd_stat_v7_0] [get_aifa_stat_v7_0] | "
  "every item: the scene's LV"
  "ae every item: 48 lines: [is_aisa_ready_v7_0] [get_fd_stat_v7_0] [get_aifa_stat_v7_0] | AE frame 16: exposed 5.170 ms, metered 517 of target 512, decided 5.170 ms gain 1.00, LV 9.1"
  "without the statistics exposure: the same exposure, a wrong LV"
  "ae without the statistics exposure: 48 lines: [is_aisa_ready_v7_0] [get_fd_stat_v7_0] [get_aifa_stat_v7_0] | AE frame 16: exposed 5.170 ms, metered 517 of target 512, decided 5.170 ms gain 1.00, LV 5.0"
  "without the state item: the exposure at its upper limit, metered 0"
  "| AE frame 16: exposed 30.000 ms, metered 0 of target 512, decided 30.000 ms gain 168.00"
  "a zeroed AWB NVRAM block: every main call answers E_LIBTINDLE_STATISTIC_ERROR"
  "awb zeroed nvram: main result 0x80000302"
  "reload before a set was loaded: Load DB data fail(0x80000305) on the error log, AWB_OK, output 0, 0, 0"
  "awb reload before a set: result 0x00000000, loaded 0 0 0, line \"[0][awb_load_db_data] Load DB data fail(0x80000305)\""
  "reload 0: the set the key selects, output 1, the id before (0 for none), the new id"
  "awb key: result 0x00000000, loaded 1 0 1, line \"\", accessor \"\""
  "reload 1 with a set loaded: that set applied again, output 1, the id, the id, with the accessor's line for the lite group"
  "awb reload: result 0x00000000, loaded 1 1 1, line \"\", accessor \"[ERROR][DBAccessor] awb_db_DBHandle: no row matches the condition\""
  "a key the database does not hold, without rules: AWB_OK, the set stays (output 0, 0, the id), the accessor's database-is-not-open line"
  "awb key not held: result 0x00000000, loaded 0 0 1, line \"\", accessor \"[ERROR][DBAccessor] awb_db_DBHandle: database is not open\""
  "calibration gains of 0: the raw pregain 1.0"
  "awb calibration gains 0: raw pregain 512 512 512"
  "unit (520, 512, 500) over golden (512, 512, 512) with otp_word0 1 gives the raw pregain (520, 512, 500)"
  "awb calibration gains 520 512 500 over 512, gain set 1: raw pregain 520 512 500"
  "a gain-set number of 0: uncalibrated"
  "awb calibration gains 520 512 500 over 512, gain set 0: raw pregain 512 512 512"
  "counts with sums to match read the same averages (16 as 64), and the demo's tuning reads every block from its sums over its counts"
  "counts 16, sums to match: the same gains, R sums of 32: other gains"
  "AF_SET_MODE keeps the number given, except 9, which reads 2"
  "af modes: 0:0 1:1 2:2 3:3 4:4 5:5 6:6 7:7 8:8 9:2 10:10 11:11 12:12 99:99\n"
  "a lens reported where word 0 sent it: the search ends done"
  "af single, the lens reported where it is: done at frame "
  "a lens reported one code off word 0: the search never ends"
  "af single, the lens reported one code off: not done in 200 frames, searching 3,"
  "a lens reported where word 0 sent it: the full scan ends done"
  "af full scan, the lens reported where it is: done at frame "
  "a lens reported one code off word 0: the full scan never ends"
  "af full scan, the lens reported one code off: not done in 600 frames, searching 3,"
  "the not-ready word still raised in the frame the lens arrives: the full scan ends done"
  "af full scan, not ready in the frame of arrival: done at frame "
  "the word kept raised two frames from the arrival: the full scan stays at its second position, 16, for good"
  "af full scan, not ready two frames from arrival: not done in 600 frames, searching 3, the lens at 16\n"
  "continuous AF on a still scene whose first frame carries statistics, without PD: no search, the lens stays where it starts"
  "af continuous, statistics from the first frame: no search in 200 frames, the lens at 300\n"
  "a calibration of 1 s with the lens reported where word 0 sent it ends at frame 61"
  "af calibration, the lens reported where it is: ended at frame 61,"
  "a calibration reported one code off still runs after 300 frames, the lens moving on each of the last 30"
  "af calibration, the lens reported one code off: not ended in 300 frames, searching 3, the lens moved in 30 of the last 30 frames\n"
  "a lens a frame late: none of 9 calibrations reported one code off ends within 300 frames, all 9 reported exactly end"
  "af calibrations, a frame late, reported one code off: ended in 0 of 9 runs,"
  "a lens a frame late: all 9 calibrations end with word 340 raised while the lens travels"
  "af calibrations, a frame late, not ready while on its way: ended in 9 of 9 runs,"
  "a lens a frame late at 60 DAC a frame, word 340 raised while it travels: a calibration of 1 s ends at frame 61"
  "af calibration, a frame late, not ready while on its way: ended at frame 61,"
  "word 340 never raised: it still runs after 300 frames, the lens moving on every one of the last 30"
  "af calibration, a frame late, never not ready: not ended in 300 frames, searching 3, the lens moved in 30 of the last 30 frames\n"
  "word 340 never raised: none of the 9 calibrations ends, the lens moving on every one of the last 30 frames in all 9"
  "af calibrations, a frame late, never not ready: ended in 0 of 9 runs, the lens moving on each of the last 30 frames in 9\n")
run("${WORK_DIR}/cmake-build/contract" "${tuning}")
set(wrong "")
list(LENGTH statements count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET statements ${i} statement)
  list(GET statements ${j} reads)
  string(FIND "${last_output}" "${reads}" at)
  if(at EQUAL -1)
    string(APPEND wrong "  ${statement}: no '${reads}'\n")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "docs/api.md's statements do not hold:\n${wrong}the contract program printed:\n${last_output}")
endif()

# The program records the SONAMEs, not the development links.
run(${READELF} -d "${WORK_DIR}/cmake-build/consumer")
if(NOT last_output MATCHES "\\(NEEDED\\)[^\n]*\\[libmerrow\\.so\\.${major}\\]")
  message(FATAL_ERROR "the consumer does not need libmerrow.so.${major}:\n${last_output}")
endif()

# Plain pkg-config, as the README shows it: the run path the program needs comes from the libdir
# variable (the .pc files carry none, as usual).
find_program(PKG_CONFIG NAMES pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
run(${PKG_CONFIG} --modversion merrow)
if(NOT last_output STREQUAL "${version}\n")
  message(FATAL_ERROR "pkg-config reports version ${last_output} for merrow")
endif()
# pkg-config escapes a blank in its paths with a backslash, for a shell to read: the build takes its
# words as the shell does, through the lines docs/integrating.md gives, which this folder's blank
# puts to the test.
file(MAKE_DIRECTORY "${WORK_DIR}/pc-build")
set(ENV{CC} "${C_COMPILER}")
set(ENV{CONSUMER_SOURCE} "${CONSUMER_DIR}/main.c")
set(ENV{CONSUMER_OUT} "${WORK_DIR}/pc-build/consumer")
run(sh -c [[
eval "set -- $(pkg-config --cflags --libs merrow sallow tindle corvin)"
eval "libdir=$(pkg-config --variable=libdir merrow)"
"$CC" "$CONSUMER_SOURCE" "$@" -Wl,-rpath,"$libdir" -o "$CONSUMER_OUT"
]])
run("${WORK_DIR}/pc-build/consumer" "${tuning}")
if(NOT last_output MATCHES "\\$DateUTC: 2022-10-14 01:14:10Z \\$")
  message(FATAL_ERROR "unexpected consumer output: ${last_output}")
endif()
check_normal_run("pkg-config build")

# Without a tuning the auto exposure runs on its built-in tuning; the only library lines are the
# database accessor's, on standard output, saying it found no database in the default place.
file(MAKE_DIRECTORY "${WORK_DIR}/empty")
execute_process(COMMAND "${WORK_DIR}/pc-build/consumer" WORKING_DIRECTORY "${WORK_DIR}/empty"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
library_lines("${out}" lines)
set(expected
  "[ERROR] ae_db_allocateDBHandleFromConfig()->(InvalidParam): (!share_exists(dbPathMap.c_str())) in modules/DBAccessor/src/auto/ae/ae_db_DBHandle(275)"
  "[ERROR][DB] dbPathMap ./DataSet/Vaultrix/db/ParameterDB.db not found")
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT lines STREQUAL expected)
  message(FATAL_ERROR "a run without a tuning (${rc}) should show only the accessor's two lines:\n${out}\n${err}")
endif()
