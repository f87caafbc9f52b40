# Checks that a built library exports exactly the five entry points the host
# looks for, and nothing else (no test hook, no stray symbol):
#   cmake -DLIBRARY=PATH [-DOBJDUMP=i686-w64-mingw32-objdump] -P export_list.cmake
# A Windows DLL's export table is read with the cross objdump, a shared
# library's dynamic symbols with nm.
cmake_minimum_required(VERSION 3.25)

set(expected DllCanUnloadNow DllGetClassForm DllGetClassInfo DllGetClassObject DllGetInterface)
if(LIBRARY MATCHES "\\.(x32|dll)$")
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} RESULT_VARIABLE status OUTPUT_VARIABLE table)
  # The names follow the "[Ordinal/Name Pointer] Table" line, one "[   n] NAME" each.
  string(FIND "${table}" "[Ordinal/Name Pointer] Table" start)
  if(start EQUAL -1)
    set(start 0)
    set(table "")
  endif()
  string(SUBSTRING "${table}" ${start} -1 table)
  set(line_pattern "\n\t\\[ *[0-9]+\\] [^\n]+")
  set(around_name "^\n\t\\[ *[0-9]+\\] ")
else()
  # One "NAME TYPE VALUE SIZE" line per defined dynamic symbol.
  execute_process(COMMAND nm -D --defined-only --format=posix ${LIBRARY} RESULT_VARIABLE status OUTPUT_VARIABLE table)
  set(line_pattern "[^\n]+")
  set(around_name " .*")
endif()
string(REGEX MATCHALL "${line_pattern}" lines "${table}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "${around_name}" "" name "${line}")
  list(APPEND exported ${name})
endforeach()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the exports of ${LIBRARY}")
endif()
list(SORT exported)
if(NOT exported STREQUAL expected)
  string(REPLACE ";" " " exported "${exported}")
  message(FATAL_ERROR "${LIBRARY} exports: ${exported}\nexpected exactly: DllCanUnloadNow DllGetClassForm "
    "DllGetClassInfo DllGetClassObject DllGetInterface")
endif()
message(STATUS "${LIBRARY} exports exactly the five entry points")
