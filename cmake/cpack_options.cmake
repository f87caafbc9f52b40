# Read by cpack before it makes each package.

# The .deb installs into /usr; the archives hold the tree from its top.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
