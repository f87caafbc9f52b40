# Run by cpack after it made the packages of one generator, before it copies
# them out and sums them: packaging/normalize_package.py takes out of each
# what depended on the machine (the order the file system listed the staged
# files in, the umask it gave the folders, the size it gives a folder).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND "${CPACK_TARVEX_PYTHON}" "${CPACK_TARVEX_SOURCE_DIR}/packaging/normalize_package.py"
      "${package}" "$ENV{SOURCE_DATE_EPOCH}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot normalize ${package}")
  endif()
endforeach()
