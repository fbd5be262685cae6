// Chipset parameters: the values that "cellular_cloud/quarry/chipset_prop.xml"
// prescribes for this device's release, model and vendor/country, and the
// lookups by name with the system-property fallback.
//
// Ownership: the parameter map is process-wide and owned by the library.
// Thread safety: none. A decode must not run concurrently with another
// decode or with a lookup.
#ifndef KVRIL_CHIPSETPARAM_H
#define KVRIL_CHIPSETPARAM_H

#include "KvrExport.h"

// Rebuilds the parameter map; returns its number of entries (0 when the file
// cannot be located).
KVR_EXPORT int KvrCloudPropXmlDecode() noexcept;
// Writes the parameter's text into value (len bytes): the selected value when
// it fits, else the system property `name` with default def.
KVR_EXPORT void KvrGetParamConfig(const char* name, char* value, int len, const char* def) noexcept;
// The parameter as an integer (strtol base 0), def when unset or out of range.
KVR_EXPORT void KvrGetParamConfigInt(const char* name, int* value, int def) noexcept;
// The parameter as a boolean: a non-zero number, or text starting "true".
KVR_EXPORT void KvrGetParamConfigBool(const char* name, bool* value, bool def) noexcept;

#endif  // KVRIL_CHIPSETPARAM_H
