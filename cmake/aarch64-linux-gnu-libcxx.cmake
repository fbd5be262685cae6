# Build for AArch64 with clang and LLVM's libc++, the C++ library of the
# device, instead of GCC's libstdc++: scripts/libcxx-map.sh links the
# device's version script against what this build compiles.
# -DKVRIL_LIBCXX_ROOT=DIR names where Debian's AArch64 libc++ packages are
# unpacked (scripts/deps.sh libcxx-arm64 DIR); the rest comes from the GCC
# cross toolchain and the arm64 packages, as in aarch64-linux-gnu.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

if(NOT IS_DIRECTORY "${KVRIL_LIBCXX_ROOT}/usr/lib/llvm-14/include/c++/v1")
  message(FATAL_ERROR "-DKVRIL_LIBCXX_ROOT=\"${KVRIL_LIBCXX_ROOT}\" holds no AArch64 libc++: "
                      "bash scripts/deps.sh libcxx-arm64 DIR unpacks it")
endif()
# try_compile runs this file again and needs the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KVRIL_LIBCXX_ROOT)

# clang finds no libc++ headers of its own for this target, so the unpacked
# ones are named as system headers; lld links, as on the device.
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${KVRIL_LIBCXX_ROOT}/usr/lib/llvm-14/include/c++/v1)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${KVRIL_LIBCXX_ROOT}/usr/lib/llvm-14/lib")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
