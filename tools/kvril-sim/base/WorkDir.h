// A directory for the files of one run (the device root the tool builds,
// the cloud tree a subcommand lays out).
//
// Ownership: a WorkDir made by the tool is removed with its contents when
// destroyed; one that the user named is created if needed and kept.
#ifndef KVRIL_TOOLS_SIM_WORKDIR_H
#define KVRIL_TOOLS_SIM_WORKDIR_H

#include <string>

namespace kvsim {

class WorkDir {
 public:
  // `keepPath` empty: a new directory under $TMPDIR (or /tmp).
  explicit WorkDir(const std::string& keepPath = "");
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& Path() const { return path_; }
  // Creates rel (and its parents) below the directory; returns its path.
  std::string MakeDir(const std::string& rel) const;
  // Copies `file` to rel below the directory; returns the copy's path.
  std::string CopyIn(const std::string& file, const std::string& rel) const;

 private:
  std::string path_;
  bool keep_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_WORKDIR_H
