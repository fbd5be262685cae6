// Calls the installed library as a program of one's own does: a conversion
// that needs nothing else, and a run-mode query that the stand-in
// libcutils.so answers (run with KVRIL_PROPERTY_FILE=factory.prop).
#include <cstdio>
#include <cstring>

#include "KvrFrame.h"

int main() {
  const char bytes[] = {0x01, static_cast<char>(0xAB)};
  char text[5] = {};
  KvrHexToStr(text, bytes, 2);
  if (std::strcmp(text, "01AB") != 0) {
    std::fprintf(stderr, "consumer: KvrHexToStr gave \"%s\", expected \"01AB\"\n", text);
    return 1;
  }
  if (!KvrIsFactoryMode()) {
    std::fprintf(stderr, "consumer: KvrIsFactoryMode() is false; ro.runmode=factory was not read\n");
    return 1;
  }
  std::puts("consumer: libkvril answers (KvrHexToStr, KvrIsFactoryMode)");
  return 0;
}
