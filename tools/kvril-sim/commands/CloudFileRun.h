// The opening of the commands that run one cloud XML file through its
// decoder (config, chipset, band): a work tree with the host laid out in it,
// the file read once and laid in where the library reads it (so that "-"
// works), then a session on that tree.
//
// Ownership: a CloudFileRun owns the work tree, the file and the session;
// they live as long as it does.
#ifndef KVRIL_TOOLS_SIM_CLOUDFILERUN_H
#define KVRIL_TOOLS_SIM_CLOUDFILERUN_H

#include <memory>
#include <optional>
#include <string>

#include "Check.h"
#include "Options.h"
#include "Session.h"
#include "WorkDir.h"

namespace kvsim {

class CloudFileRun {
 public:
  // Reads `path` and lays it in at `cloudPath` under the cloud root; without
  // `path` there is no file and the library keeps its own values.
  CloudFileRun(const std::optional<std::string>& path, const char* cloudPath);
  CloudFileRun(const CloudFileRun&) = delete;
  CloudFileRun& operator=(const CloudFileRun&) = delete;

  bool HasFile() const { return file_ != nullptr; }
  const CheckedFile& File() const { return *file_; }
  // Loads the library on the work tree, with the options of `args`.
  const Session& Start(const Args& args);

 private:
  WorkDir work_;
  HostSetup host_;
  std::unique_ptr<CheckedFile> file_;
  std::unique_ptr<Session> session_;
};

// Why the decoders do not read `file`: "file not read: ...".
std::string NotRead(const CheckedFile& file);
// The exit status of a command on `file`: 0 when it was read; else 2, with
// the error, named by file and line, on stderr.
int ReadStatus(const CheckedFile& file, const std::string& path);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_CLOUDFILERUN_H
