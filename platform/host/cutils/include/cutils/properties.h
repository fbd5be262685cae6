// Host stand-in for the system-property calls of Android's libcutils.
//
// Same C signatures and contract as on the device: values hold at most
// PROPERTY_VALUE_MAX - 1 characters plus the terminator. The store lives in
// process memory; any name is accepted (ro.* included) so that tests can put
// the library in any run mode. When KVRIL_PROPERTY_FILE names a file, the
// store starts with its "name=value" lines ('#' starts a comment). Every call
// is safe from any thread, also while another thread runs exit().
#ifndef KVRIL_HOST_CUTILS_PROPERTIES_H
#define KVRIL_HOST_CUTILS_PROPERTIES_H

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

#ifdef __cplusplus
extern "C" {
#endif

// Copies the value of `key` into `value` (PROPERTY_VALUE_MAX bytes). When the
// property is unset or empty, copies `default_value` instead (or the empty
// text when it is null), cut to PROPERTY_VALUE_MAX - 1 characters. Returns the
// length of what was copied.
int property_get(const char* key, char* value, const char* default_value);

// Sets `key` to `value`. Returns 0, or a negative value for a null or empty
// name, a null value, or a value longer than PROPERTY_VALUE_MAX - 1.
int property_set(const char* key, const char* value);

// Host only: forgets every property, then reloads KVRIL_PROPERTY_FILE if set.
void kvhost_property_reset(void);

#ifdef __cplusplus
}
#endif

#endif  // KVRIL_HOST_CUTILS_PROPERTIES_H
