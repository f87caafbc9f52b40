# What a release is made of: the version inside the binaries, where
# `cmake --install` puts each file, the HTML manual, and the packages CPack
# makes from that install (the package-win32 and package-linux presets).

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
  # Installed, the program finds its library through its run path, wherever
  # the tree was unpacked; in the build folder it finds it beside itself.
  set_target_properties(tarvex_cli PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/tarvex" BUILD_WITH_INSTALL_RPATH ON)
endif()

# --- cmake --install. Windows: the Xtra and the program side by side at the
# top (Director wants the Xtra alone in its Xtras folder; tarvex.exe loads the
# one beside it), the manual in docs/. Elsewhere: PREFIX/bin/tarvex, the
# library in PREFIX/lib/tarvex/ (a plug-in, not a library to link with), the
# manual page, and the manual in PREFIX/share/doc/tarvex/.
include(GNUInstallDirs)
if(WIN32)
  set(tarvex_doc_dir docs)
  install(TARGETS tarvex_cli RUNTIME DESTINATION .)
  install(FILES $<TARGET_FILE:tarvex_xtra> DESTINATION .)
  # Windows line ends, which the Notepad of older Windows needs.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/INSTALL.txt.in ${CMAKE_BINARY_DIR}/INSTALL.txt @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/INSTALL.txt DESTINATION .)
else()
  set(tarvex_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tarvex)
  install(TARGETS tarvex_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS tarvex_xtra LIBRARY DESTINATION lib/tarvex)
  install(FILES docs/tarvex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
set(TARVEX_MANUAL docs/methods.md docs/names.md docs/write-failures.md docs/lingo.md docs/json.md)
install(FILES ${TARVEX_MANUAL} DESTINATION ${tarvex_doc_dir})
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  if(WIN32)
    install(FILES LICENSE DESTINATION .)
  else()
    install(FILES LICENSE DESTINATION ${tarvex_doc_dir})
  endif()
endif()

# --- The manual as HTML pages, readable offline: one page per Markdown file
# (python3-markdown), the manual page through mandoc, and an index. Built
# where the packages are made.
option(TARVEX_PACKAGE "Build the HTML manual, which the packages hold" OFF)
if(TARVEX_PACKAGE)
  find_program(TARVEX_MARKDOWN markdown_py)
  find_program(TARVEX_MANDOC mandoc)
  if(NOT TARVEX_MARKDOWN OR NOT TARVEX_MANDOC)
    message(FATAL_ERROR "The HTML manual needs markdown_py and mandoc: bash scripts/setup installs them")
  endif()
  set(pages)
  foreach(source IN LISTS TARVEX_MANUAL ITEMS docs/tarvex.1)
    get_filename_component(name ${source} NAME)
    string(REGEX REPLACE "\\.md$" "" name ${name})
    set(page ${CMAKE_BINARY_DIR}/manual/${name}.html)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/${source} -DPAGE=${page}
        -DMARKDOWN=${TARVEX_MARKDOWN} -DMANDOC=${TARVEX_MANDOC} -DVERSION=${PROJECT_VERSION}
        -P ${CMAKE_SOURCE_DIR}/cmake/manual_page.cmake
      DEPENDS ${source} cmake/manual_page.cmake packaging/page.html.in
      COMMENT "Manual page ${name}.html" VERBATIM)
    list(APPEND pages ${page})
  endforeach()
  set(index ${CMAKE_BINARY_DIR}/manual/index.html)
  list(TRANSFORM TARVEX_MANUAL PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  string(REPLACE ";" "|" sources "${sources};${CMAKE_SOURCE_DIR}/docs/tarvex.1")
  add_custom_command(OUTPUT ${index}
    COMMAND ${CMAKE_COMMAND} -DINDEX=${sources} -DPAGE=${index} -DVERSION=${PROJECT_VERSION}
      -P ${CMAKE_SOURCE_DIR}/cmake/manual_page.cmake
    DEPENDS ${TARVEX_MANUAL} docs/tarvex.1 cmake/manual_page.cmake packaging/page.html.in
    COMMENT "Manual page index.html" VERBATIM)
  add_custom_target(tarvex_manual ALL DEPENDS ${pages} ${index})
  install(FILES ${pages} ${index} DESTINATION ${tarvex_doc_dir})
endif()

# Last of the install: on Windows, SHA256SUMS of every file installed, for
# checking a copy of the Xtra (certutil -hashfile FILE SHA256).
if(WIN32)
  install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/sha256sums.cmake)
endif()

# --- The packages: a zip for Windows, a .tar.gz and a .deb elsewhere, each
# with a .sha256 beside it.
set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VENDOR "the Tarvex developers")
set(CPACK_PACKAGE_CONTACT "the Tarvex developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file input and output for Director's scripts, with a workbench that runs them")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_options.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/normalize_packages.cmake)
set(CPACK_TARVEX_SOURCE_DIR ${CMAKE_SOURCE_DIR})
# Debian's Python (the system's, not one of a user's own) normalizes the packages.
find_program(CPACK_TARVEX_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(CPACK_TARVEX_PYTHON python3)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tarvex-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME tarvex-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tarvex is a scripting plug-in (an Xtra) that gives Director's scripts 49 file input and output\n"
    "methods. This package holds tarvex, a workbench that runs Lingo scripts against the library\n"
    "built for Linux and carries list files to JSON and back, with the manual.")
endif()
include(CPack)
