// Marks the library's exported interface. Everything not marked is hidden;
// the daemon binds to the marked functions by their mangled names.
#ifndef KVRIL_EXPORT_H
#define KVRIL_EXPORT_H

#define KVR_EXPORT __attribute__((visibility("default")))

#endif  // KVRIL_EXPORT_H
