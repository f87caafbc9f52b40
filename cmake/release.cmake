# What a release is made of: the version inside the binaries, and where
# `cmake --install` puts each file.

# --- The version inside the binaries, from project()'s one version.
# Windows: a version resource in Tarvex.x32 and tarvex.exe, which the file's
# properties show and `tarvex --version` reads. Elsewhere: a package note in
# the library, which `tarvex --version` reads from the loaded library.
if(WIN32)
  enable_language(RC)
  # Each resource is an object library of its own, so that none of the C++
  # compile options reach the resource compiler.
  function(tarvex_version_resource target file description type)
    set(TARVEX_RC_FILE ${file})
    get_filename_component(TARVEX_RC_NAME ${file} NAME_WE)
    set(TARVEX_RC_DESCRIPTION "${description}")
    set(TARVEX_RC_TYPE ${type})
    set(resource ${CMAKE_BINARY_DIR}/version/${TARVEX_RC_NAME}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/version.rc.in ${resource} @ONLY)
    add_library(${target}_version OBJECT ${resource})
    target_link_libraries(${target} PRIVATE ${target}_version)
  endfunction()
  tarvex_version_resource(tarvex_xtra Tarvex.x32 "Tarvex Xtra: file input and output for Director's scripts" VFT_DLL)
  tarvex_version_resource(tarvex_cli tarvex.exe "tarvex: runs Lingo scripts against the Tarvex Xtra" VFT_APP)
  # The program reads a library's resource through the system's version.dll.
  target_link_libraries(tarvex_standalone PUBLIC version)
  # The shipped program carries no symbols, as the Xtra does.
  target_link_options(tarvex_cli PRIVATE $<$<CONFIG:Release>:-s>)
else()
  target_sources(tarvex_xtra PRIVATE src/xtra/version_note.cpp)
  set_source_files_properties(src/xtra/version_note.cpp PROPERTIES
    COMPILE_DEFINITIONS TARVEX_VERSION="${PROJECT_VERSION}")
endif()

# cmake --install: the program and the library beside it in PREFIX/bin
# (where the program looks for it), and the manual page.
include(GNUInstallDirs)
install(TARGETS tarvex_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tarvex_xtra LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES docs/tarvex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
