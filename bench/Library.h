// The library calls the benchmarks time, bound either to the libkvril.so the
// benchmark is linked with or to another build of it loaded with dlopen, so
// that two builds can be timed side by side in one interleaved run.
//
// Ownership: an Api only points into a loaded library.
#ifndef KVRIL_BENCH_LIBRARY_H
#define KVRIL_BENCH_LIBRARY_H

#include <cstdint>
#include <string>
#include <vector>

#include "KvrSignalSmooth.h"

namespace kvbench {

struct Api {
  int (*cloudPropXmlDecode)();
  void (*decodeConfigXml)();
  std::vector<std::string> (*getCallConfigPlmnArray)();
  void (*decodeBandInfoXml)();
  void (*getBandInfoByArfcn)(uint32_t, std::vector<int>&);
  int (*getFileData)(const char*);
  void (*getAntLockCmds)(std::string&, std::vector<std::string>&);
  void (*lookupUECustomizedOns)(const char*, char*, char*);
  void (*initSignalSmoothProcessor)(int);
  void (*setSignalStrengthThresholds)(std::vector<int>, int);
  void (*processSignalSmooth)(KvrRilSignalStrength&, int);
};

// The functions of the linked library.
const Api& LinkedApi();

// A build of the library loaded from a file with its own symbols bound
// first (RTLD_DEEPBIND), so that its calls between its own exported
// functions stay inside it. It stays loaded for the rest of the process (the
// library is never unloaded).
class Library {
 public:
  // Loads a private copy of path: a copy is a library of its own even when
  // path is the linked one.
  explicit Library(const std::string& path);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const Api& api() const { return mApi; }

 private:
  Api mApi = {};
};

}  // namespace kvbench

#endif  // KVRIL_BENCH_LIBRARY_H
