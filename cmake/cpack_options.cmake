# Read by cpack before it makes each package.

# One date for every file of every package, so that two builds of one commit
# give the same bytes: SOURCE_DATE_EPOCH when it is set, else the time of the
# commit built (a tree outside git gets 1980-01-01, the first date a zip
# holds). cpack gives it to the files of every package, and
# cmake/normalize_packages.cmake keeps it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_TARVEX_SOURCE_DIR}" log -1 --format=%ct
    RESULT_VARIABLE status OUTPUT_VARIABLE epoch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch 315532800)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# The .deb installs into /usr; the archives hold the tree from its top.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
