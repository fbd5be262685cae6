// Reading system properties the one way the library does it: into a zeroed
// buffer of PROPERTY_VALUE_MAX bytes with an explicit default.
#ifndef KVRIL_SRC_BASE_KVRPROPERTY_H
#define KVRIL_SRC_BASE_KVRPROPERTY_H

#include <cutils/properties.h>

namespace kvril {

// A property value: always terminated, at most PROPERTY_VALUE_MAX - 1 chars.
struct PropertyValue {
  char text[PROPERTY_VALUE_MAX];
};

// Reads `name`; `def` applies when the property is unset or empty.
PropertyValue ReadProperty(const char* name, const char* def);

}  // namespace kvril

#endif  // KVRIL_SRC_BASE_KVRPROPERTY_H
