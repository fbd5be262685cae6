# Installation: libkvril.so with the host stand-ins it links against, the
# exported headers, a CMake package (find_package(kvril) gives kvril::kvril)
# and a pkg-config file (kvril.pc). Both describe the installed tree
# relative to their own place, so the tree can be moved as a whole.
#
# The installed libraries find each other through $ORIGIN, before the
# system's android directory that is searched for liblog only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(kvril PROPERTIES INSTALL_RPATH "\$ORIGIN;${KVRIL_ANDROID_LIBDIR}")
set_target_properties(cutils boundscheck vestacust PROPERTIES INSTALL_RPATH "\$ORIGIN")
install(TARGETS kvril EXPORT kvril-targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS cutils boundscheck vestacust LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(KVRIL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kvril)
install(EXPORT kvril-targets NAMESPACE kvril:: DESTINATION ${KVRIL_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kvril-config.cmake.in
  ${CMAKE_BINARY_DIR}/kvril-config.cmake INSTALL_DESTINATION ${KVRIL_CMAKE_DIR})
# A change of the exported interface changes the major version.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kvril-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kvril-config.cmake ${CMAKE_BINARY_DIR}/kvril-config-version.cmake
  DESTINATION ${KVRIL_CMAKE_DIR})

set(KVRIL_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KVRIL_PC_TO_PREFIX /${KVRIL_PC_DIR} /)
string(REGEX REPLACE "/$" "" KVRIL_PC_TO_PREFIX "${KVRIL_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kvril.pc.in ${CMAKE_BINARY_DIR}/kvril.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kvril.pc DESTINATION ${KVRIL_PC_DIR})
