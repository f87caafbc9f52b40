# The same bytes from every build of one commit, wherever it is checked out
# and built: the compiler records no source or build folder (file names in
# assertions and debug information start at the tree instead), and the
# Windows linker writes no time stamp into the PE headers. The debug build
# keeps full paths, so that a debugger finds the sources from anywhere.
# The later map wins, so files of the build folder, which lies inside the
# tree, lose the build folder's name too.
add_compile_options(
  "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
  "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>")
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
