// Run-mode and product queries. Each reads its property afresh, so a change
// while the daemon runs is seen at the next call.
#include <cstring>

#include "KvrFrame.h"
#include "base/KvrProperty.h"

using kvril::ReadProperty;

namespace {

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

bool KvrIsFactoryMode() noexcept {
  return std::strcmp(ReadProperty("ro.runmode", "normal").text, "factory") == 0;
}

bool KvrIsRdMode() noexcept { return StartsWith(ReadProperty("ro.boot.oemmode", "unknown").text, "rd"); }

bool KvrIsBetaVersion() noexcept {
  char first = ReadProperty("ro.logsystem.usertype", "1").text[0];
  return first == '3' || first == '5';
}

bool KvrIsCommercialVersion() noexcept {
  char first = ReadProperty("ro.logsystem.usertype", "1").text[0];
  return first == '1' || first == '6';
}

bool KvrIsChinaProduct() noexcept { return StartsWith(ReadProperty("msc.sys.country", "").text, "cn"); }
