// Shared set-up of the fuzz targets: a private temporary root for the host
// stand-ins, and a logger that formats every line (so that format arguments
// built from fuzzed bytes are exercised) but prints nothing.
#ifndef KVRIL_FUZZ_FUZZSUPPORT_H
#define KVRIL_FUZZ_FUZZSUPPORT_H

#include <android/log.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace kvfuzz {

inline void DiscardLine(const struct __android_logger_data*, const char*) {}

// Creates the temporary root once, silences logging; returns the root.
inline const std::string& Root() {
  static const std::string root = [] {
    char pattern[] = "/tmp/kvril-fuzz-XXXXXX";
    std::string dir = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
    __android_log_set_logger(DiscardLine);
    return dir;
  }();
  return root;
}

// Writes size bytes of data to the file rel under the root (its directories
// must exist or be made with MakeDirs); returns the full path.
inline std::string WriteFile(const std::string& rel, const uint8_t* data, size_t size) {
  std::string path = Root() + "/" + rel;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

// Makes every directory of rel under the root.
inline void MakeDirs(const std::string& rel) {
  std::string path = Root();
  size_t start = 0;
  while (start <= rel.size()) {
    size_t slash = rel.find('/', start);
    if (slash == std::string::npos) slash = rel.size();
    path += "/" + rel.substr(start, slash - start);
    mkdir(path.c_str(), 0755);
    start = slash + 1;
  }
}

}  // namespace kvfuzz

#endif  // KVRIL_FUZZ_FUZZSUPPORT_H
