// Marks the library's exported interface. Everything not marked is hidden;
// the daemon binds to the marked functions by their mangled names. Every
// header of the interface but the customisation library's (KvrCustLib.h,
// also C) includes this one, so a C++ standard older than the interface's is
// refused here, in words, rather than deep inside one of them.
#ifndef KVRIL_EXPORT_H
#define KVRIL_EXPORT_H

#if __cplusplus < 201703L
#error "libkvril's headers need C++17 or later: compile with -std=c++17 (kvril::kvril in CMake asks for it)"
#endif

#define KVR_EXPORT __attribute__((visibility("default")))

#endif  // KVRIL_EXPORT_H
