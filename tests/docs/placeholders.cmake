# Text as a CMake list of lines. Semicolons, square brackets and backslashes
# mean something to CMake lists, so they travel as placeholders, and
# restore() puts them back.

function(lines_of out text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\\" "<tv:backslash>" text "${text}")
  string(REPLACE ";" "<tv:semi>" text "${text}")
  string(REPLACE "[" "<tv:open>" text "${text}")
  string(REPLACE "]" "<tv:close>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(restore out value)
  string(REPLACE "<tv:backslash>" "\\" value "${value}")
  string(REPLACE "<tv:semi>" ";" value "${value}")
  string(REPLACE "<tv:open>" "[" value "${value}")
  string(REPLACE "<tv:close>" "]" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
