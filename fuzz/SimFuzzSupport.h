// Shared by the fuzz targets of kvril-sim's readers: each reads a path, so
// the input is written to a file of the fuzz root first, and a reader's
// refusal of bad input (a ToolError, with its file and line) is an answer,
// not a finding. Any other exception escapes and is reported as a crash.
#ifndef KVRIL_FUZZ_SIMFUZZSUPPORT_H
#define KVRIL_FUZZ_SIMFUZZSUPPORT_H

#include <cstdint>
#include <string>

#include "Error.h"
#include "FuzzSupport.h"

namespace kvfuzz {

// Writes the input to `name` under the fuzz root and runs read(path),
// taking a ToolError as the reader's answer.
template <typename Read>
void ReadAsFile(const char* name, const uint8_t* data, size_t size, Read read) {
  const std::string path = WriteFile(name, data, size);
  try {
    read(path);
  } catch (const kvsim::ToolError&) {
  }
}

}  // namespace kvfuzz

#endif  // KVRIL_FUZZ_SIMFUZZSUPPORT_H
