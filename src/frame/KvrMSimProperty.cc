// Multi-SIM properties: one system property holds "<slot 0>,<slot 1>", so a
// dual-SIM setting needs a single name. Every text passes through zeroed
// buffers of PROPERTY_VALUE_MAX bytes (at most 91 characters).
#include <cutils/properties.h>
#include <securec.h>

#include <cstring>

#include "KvrFrame.h"
#include "base/KvrLog.h"
#include "base/KvrProperty.h"

namespace {

constexpr size_t kMaxValueLen = PROPERTY_VALUE_MAX - 1;
// Longest first part after which a comma and a second part still fit.
constexpr size_t kMaxLenBeforeComma = kMaxValueLen - 2;

// Appends part to result, cut to what fits in kMaxValueLen characters.
void AppendPart(char (&result)[PROPERTY_VALUE_MAX], const char* part) {
  size_t room = kMaxValueLen - std::strlen(result);
  if (strncat_s(result, sizeof(result), part, room) != EOK) {
    KVR_LOGE("setMSimProperty ERROR:  strncat_s failed");
  }
}

}  // namespace

void KvrGetMSimProperty(int slotId, const char* propName, char* slotValue) noexcept {
  if (slotId < 0) return;
  kvril::PropertyValue value = kvril::ReadProperty(propName, "");
  const char* field = value.text;
  for (int i = 0; i < slotId; ++i) {
    field = std::strchr(field, ',');
    if (field == nullptr) return;  // no such field: slotValue stays as it was
    ++field;
  }
  size_t len = std::strcspn(field, ",");
  if (strncpy_s(slotValue, PROPERTY_VALUE_MAX, field, len) != EOK) {
    KVR_LOGE("getMSimProperty ERROR:  strncpy_s failed");
  }
}

// When field 0 fills 90 or 91 characters no comma fits after it; the value is
// then stored as field 0 alone rather than gluing field 1 onto it.
void KvrSetMSimProperty(int slotId, const char* propName, const char* propValue) noexcept {
  if (propValue == nullptr) {
    KVR_LOGE("setMSimProperty ERROR: propValue is NULL");
    return;
  }
  if (std::strchr(propValue, ',') != nullptr) {
    KVR_LOGE("setMSimProperty ERROR: ',' is found in propValue");
    return;
  }

  char result[PROPERTY_VALUE_MAX];
  char current[PROPERTY_VALUE_MAX];
  (void)memset_s(result, sizeof(result), 0, sizeof(result));
  (void)memset_s(current, sizeof(current), 0, sizeof(current));
  if (slotId == 0) {
    AppendPart(result, propValue);
  } else {
    KvrGetMSimProperty(0, propName, current);
    AppendPart(result, current);
  }

  (void)memset_s(current, sizeof(current), 0, sizeof(current));
  const char* second = current;
  if (slotId == 1) {
    second = propValue;
  } else {
    KvrGetMSimProperty(1, propName, current);
  }
  if (std::strlen(result) <= kMaxLenBeforeComma) {
    AppendPart(result, ",");
    AppendPart(result, second);
  } else if (second[0] != '\0') {
    KVR_LOGE("setMSimProperty ERROR: no room for field 1, %s keeps field 0 only", propName);
  }

  size_t len = std::strlen(result);
  while (len > 0 && result[len - 1] == ',') result[--len] = '\0';
  if (property_set(propName, result) != 0) {
    KVR_LOGE("Failed to set %s", propName);
  }
}
