#include "KvrCloudXml.h"

#include <climits>

namespace kvril {

namespace {

// One past INT_MAX: the largest magnitude that a negative int can have.
constexpr long long kMagnitudeLimit = static_cast<long long>(INT_MAX) + 1;

bool IsCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int ParseIntText(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  long long magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > kMagnitudeLimit) magnitude = kMagnitudeLimit;
  }
  if (negative) return magnitude >= kMagnitudeLimit ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace kvril
