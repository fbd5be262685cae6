# Installation: libkvril.so with the host stand-ins it links against, the
# exported headers in include/kvril/, a CMake package (find_package(kvril)
# gives kvril::kvril) and a pkg-config file (kvril.pc), and kvril-sim in
# bin/ with its manual page and bash completion. Both describe the installed tree relative to their own place, so the
# tree can be moved as a whole.
#
# The installed libraries find each other through $ORIGIN, before the
# system's android directory that is searched for liblog only. They are
# built with that RUNPATH too, as they lie side by side in the build's lib/:
# a RUNPATH that install rewrites gets a trailing empty entry in the build
# tree, which the loader reads as the current directory.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(kvril PROPERTIES INSTALL_RPATH "\$ORIGIN;${KVRIL_ANDROID_LIBDIR}")
set_target_properties(cutils boundscheck vestacust PROPERTIES INSTALL_RPATH "\$ORIGIN")
set_target_properties(kvril cutils boundscheck vestacust PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
# The headers keep their plain names (#include "KvrFrame.h") in a folder of
# their own, which kvril::kvril and kvril.pc put on the include path.
set(KVRIL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/kvril)
install(TARGETS kvril EXPORT kvril-targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${KVRIL_INCLUDE_DIR})
install(TARGETS cutils boundscheck vestacust LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${KVRIL_INCLUDE_DIR})

# kvril-sim loads <its directory>/../lib/libkvril.so unless given --lib; its
# own RUNPATH names that directory too, in the build tree as installed (a
# rewritten one would end in an empty entry in the build tree).
if(TARGET kvril-sim)
  set_target_properties(kvril-sim PROPERTIES INSTALL_RPATH "\$ORIGIN/../lib" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS kvril-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Its manual page and bash completion, where man and bash-completion look.
  get_property(man GLOBAL PROPERTY KVSIM_MAN)
  get_property(completion GLOBAL PROPERTY KVSIM_COMPLETION)
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  if(NOT CMAKE_INSTALL_LIBDIR STREQUAL "lib" OR NOT CMAKE_INSTALL_BINDIR STREQUAL "bin")
    message(WARNING "kvril-sim looks for libkvril.so in ../lib beside its own directory: installed "
                    "to ${CMAKE_INSTALL_BINDIR} with the library in ${CMAKE_INSTALL_LIBDIR}, it needs --lib")
  endif()
endif()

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
