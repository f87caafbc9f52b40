# The interactive mode on a terminal: a pseudo-terminal made by script(1)
# stands in for the user's. Checks the banner, the prompts, a continuation
# prompt inside a block, the result, the exit status and that the history
# file is written in the user's data folder.
#
# Called as: cmake -DTARVEX=PROGRAM -DXTRA=LIBRARY -DWORK=FOLDER -P terminal_session.cmake

cmake_minimum_required(VERSION 3.25)
find_program(SCRIPT_PROGRAM script)
if(NOT SCRIPT_PROGRAM)
  message(STATUS "SKIPPED: script(1) is not installed")
  return()
endif()
set(work "${WORK}/terminal_session")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/data")
file(WRITE "${work}/typed" "repeat with i = 1 to 2\nput i * 10\nend repeat\nquit\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${work}/data
          ${SCRIPT_PROGRAM} -qec "'${TARVEX}' --xtra '${XTRA}'" /dev/null
  INPUT_FILE "${work}/typed"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
  TIMEOUT 60)
if(output MATCHES "failed to create pseudo-terminal|openpty")
  message(STATUS "SKIPPED: no pseudo-terminal here")
  return()
endif()
foreach(wanted "tarvex [0-9.]+, a Lingo workbench" "tarvex> repeat with i = 1 to 2" "[.][.][.]> put i"
               "-- 10" "-- 20" "tarvex> quit")
  if(NOT output MATCHES "${wanted}")
    message(FATAL_ERROR "the terminal session lacks '${wanted}':\n${output}")
  endif()
endforeach()
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "the terminal session ended with status ${status}:\n${output}")
endif()
if(NOT EXISTS "${work}/data/tarvex/history")
  message(FATAL_ERROR "no history in ${work}/data/tarvex/history:\n${output}")
endif()
file(READ "${work}/data/tarvex/history" history)
if(NOT history MATCHES "put")
  message(FATAL_ERROR "the history lacks the block:\n${history}")
endif()
file(REMOVE_RECURSE "${work}")
