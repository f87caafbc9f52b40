# Runs one script test: a script through the built `tarvex` program against
# the built library, compared with its expected output.
#
# How to add a script test: put NAME.ls and NAME.out in tests/scripts/ and
# re-run cmake; the test is called script_NAME.
#  - NAME.out is exactly what `tarvex run NAME.ls` prints, standard output and
#    standard error merged in the order printed. An error line reads
#    "NAME.ls:LINE: message", whatever path the script was run from.
#  - The exit status expected follows from it: 1 when NAME.out holds an error
#    line of the script (a "NAME.ls:LINE: warning: " line is none), 2 when it
#    holds a "tarvex: " line, 0 otherwise.
#  - Each run gets a fresh empty folder, WORK, which is also the current folder:
#    names "@/NAME" resolve to WORK/movie/NAME (--movie-path). On the native
#    build bare names resolve to WORK/appdata/NAME (--appdata). The win32
#    build cannot redirect the application-data folder, so a script whose
#    lines use bare names says "-- test: posix-only" (words after it are a
#    comment) and is skipped there; everything else runs on both builds
#    against the same NAME.out. Name files "@/NAME" wherever the test allows.
#  - A line "-- test: OPTIONS" passes further options to tarvex, for example
#    "-- test: --keep-going" or "-- test: --product Authorware".
#  - "{work}" in the script stands for WORK's full path as the library sees it
#    ("Z:/..." under wine), for names that are absolute on both builds; the
#    output shows it as "{work}" again.
#  - A line "-- test: list-files" appends to the output everything that WORK
#    holds after the run, one path a line below "== files ==" (folders end
#    with "/"), so that the test sees every file and folder a script made.
#  - The folder is removed when the test passes and kept for a look when it
#    fails (its path is printed).
#
# Called as: cmake -DTARVEX=PROGRAM -DXTRA=LIBRARY -DSCRIPT=NAME.ls
#   -DWORK=FOLDER [-DEMULATOR=A|B...] [-DPATH_PREFIX=Z:] [-DWIN32_BUILD=1]
#   -P run_script.cmake

cmake_minimum_required(VERSION 3.25)

# The same runner checks a plain command line of the program when ARGS (the
# arguments, separated by |), EXPECTED (a file with the exact output) and
# STATUS are given instead of SCRIPT; INPUT names a file for standard input.
# WRITTEN names a file the command writes or must leave alone: it is a copy
# of WRITTEN_SEED before the run (absent when that is empty) and must hold
# exactly the bytes of the file WRITTEN_BYTES after it.
if(DEFINED ARGS)
  if(DEFINED WRITTEN)
    file(REMOVE "${WRITTEN}")
    if(NOT WRITTEN_SEED STREQUAL "")
      file(COPY_FILE "${WRITTEN_SEED}" "${WRITTEN}")
    endif()
  endif()
  string(REPLACE "|" ";" arguments "${ARGS}")
  string(REPLACE "{xtra}" "${PATH_PREFIX}${XTRA}" arguments "${arguments}")
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  if(NOT DEFINED INPUT)
    set(INPUT "${CMAKE_CURRENT_LIST_FILE}")
    if(CMAKE_HOST_UNIX)
      set(INPUT /dev/null)
    endif()
  endif()
  execute_process(COMMAND ${emulator} "${TARVEX}" ${arguments}
    INPUT_FILE "${INPUT}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(READ "${EXPECTED}" expected)
  if(NOT output STREQUAL expected OR NOT status STREQUAL STATUS)
    message(FATAL_ERROR "tarvex ${arguments}: exit status ${status}, expected ${STATUS}\n"
      "---- expected ----\n${expected}---- printed ----\n${output}")
  endif()
  if(DEFINED WRITTEN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WRITTEN}" "${WRITTEN_BYTES}" RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      message(FATAL_ERROR "tarvex ${arguments}: ${WRITTEN} does not hold the bytes of ${WRITTEN_BYTES}")
    endif()
    file(REMOVE "${WRITTEN}")
  endif()
  return()
endif()

foreach(required TARVEX XTRA SCRIPT WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_script.cmake: ${required} is not set")
  endif()
endforeach()

get_filename_component(name "${SCRIPT}" NAME_WE)
get_filename_component(folder "${SCRIPT}" DIRECTORY)
set(expected_file "${folder}/${name}.out")
if(NOT EXISTS "${expected_file}")
  message(FATAL_ERROR "${name}.ls has no expected output ${name}.out")
endif()

file(READ "${SCRIPT}" source)
set(options)
string(REGEX MATCHALL "(^|\n)-- test: [^\r\n]*" directives "${source}")
foreach(directive IN LISTS directives)
  string(REGEX REPLACE "^\n?-- test: " "" directive "${directive}")
  separate_arguments(words UNIX_COMMAND "${directive}")
  list(GET words 0 first)
  if(first STREQUAL "posix-only")
    if(WIN32_BUILD)
      message(STATUS "SKIPPED: ${name}.ls runs on the POSIX build only")
      return()
    endif()
  elseif(first STREQUAL "list-files")
    set(list_files TRUE)
  else()
    list(APPEND options ${words})
  endif()
endforeach()

set(work "${WORK}/${name}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/movie" "${work}/appdata")

# A script that names WORK runs as a copy beside it with the path filled in.
set(script "${SCRIPT}")
set(work_seen "${PATH_PREFIX}${work}")
string(FIND "${source}" "{work}" work_named)
if(NOT work_named EQUAL -1)
  set(script "${WORK}/${name}.ls")
  string(REPLACE "{work}" "${work_seen}" filled "${source}")
  file(WRITE "${script}" "${filled}")
endif()

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(command ${emulator} "${TARVEX}" run "${PATH_PREFIX}${script}" --xtra "${PATH_PREFIX}${XTRA}"
            --movie-path "${PATH_PREFIX}${work}/movie")
if(NOT WIN32_BUILD)
  list(APPEND command --appdata "${work}/appdata")
endif()
list(APPEND command ${options})

execute_process(COMMAND ${command}
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(REPLACE "${PATH_PREFIX}${script}:" "${name}.ls:" output "${output}")
string(REPLACE "${work_seen}" "{work}" output "${output}")
if(list_files)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${work}" "${work}/*")
  list(SORT entries)
  string(APPEND output "== files ==\n")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${work}/${entry}")
      string(APPEND entry "/")
    endif()
    string(APPEND output "${entry}\n")
  endforeach()
endif()

file(READ "${expected_file}" expected)
set(expected_status 0)
string(REGEX REPLACE "(^|\n)${name}\\.ls:[0-9]+: warning: " "\\1" without_warnings "${expected}")
if(expected MATCHES "(^|\n)tarvex: ")
  set(expected_status 2)
elseif(without_warnings MATCHES "(^|\n)${name}\\.ls:[0-9]+: ")
  set(expected_status 1)
endif()

if(NOT output STREQUAL expected OR NOT status STREQUAL expected_status)
  list(JOIN command " " shown)
  message(FATAL_ERROR
    "${name}.ls: the output or the exit status differs from ${name}.out\n"
    "command: ${shown}\n"
    "exit status: ${status}, expected ${expected_status}\n"
    "---- expected ----\n${expected}"
    "---- printed ----\n${output}"
    "---- (the work folder ${work} is kept)")
endif()
file(REMOVE_RECURSE "${work}")
if(NOT script STREQUAL SCRIPT)
  file(REMOVE "${script}")
endif()
