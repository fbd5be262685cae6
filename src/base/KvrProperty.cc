/*
 * Zeroes the whole buffer before property_get fills it, so the text is terminated whatever that
 * call returns.
 */
#include "base/KvrProperty.h"

#include <securec.h>

namespace kvril {

PropertyValue ReadProperty(const char* name, const char* def) {
  PropertyValue value;
  (void)memset_s(value.text, sizeof(value.text), 0, sizeof(value.text));
  property_get(name, value.text, def);
  return value;
}

}  // namespace kvril
