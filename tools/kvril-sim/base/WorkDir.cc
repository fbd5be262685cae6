/*
 * Sets up the directory that the files of one run go into and places files below it. The
 * constructor settles path_ and keep_ once; MakeDir and CopyIn only append to path_, and the
 * destructor reads keep_ to decide whether the tree goes.
 */
#include "WorkDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Error.h"
#include "Text.h"

namespace fs = std::filesystem;

namespace kvsim {
namespace {

std::string MakeTemporary() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/kvril-sim.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in a null
  // byte.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    throw ToolError("cannot create a work directory " + pattern + ": " + std::strerror(errno));
  }
  return name.data();
}

}  // namespace

WorkDir::WorkDir(const std::string& keepPath) : keep_(!keepPath.empty()) {
  if (!keep_) {
    path_ = MakeTemporary();
    return;
  }
  std::error_code ec;
  fs::create_directories(keepPath, ec);
  if (ec) throw ToolError(keepPath + ": cannot create the work directory: " + ec.message());
  // Made absolute so that a later change of working directory does not move it. "out/./run/" ends
  // as "<cwd>/out/run"; a bare "/" keeps its slash.
  path_ = fs::absolute(keepPath).lexically_normal().string();
  if (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

WorkDir::~WorkDir() {
  if (keep_) return;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string WorkDir::MakeDir(const std::string& rel) const {
  std::string dir = path_ + "/" + rel;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw ToolError(dir + ": cannot create: " + ec.message());
  return dir;
}

std::string WorkDir::CopyIn(const std::string& file, const std::string& rel) const {
  if (file != kStdio && fs::is_directory(file)) throw ToolError(file + ": is a directory, not a file");
  if (file != kStdio && !fs::is_regular_file(file)) throw ToolError(file + ": no such file");
  std::string to = path_ + "/" + rel;
  std::error_code ec;
  fs::create_directories(fs::path(to).parent_path(), ec);
  if (ec) throw ToolError(file + ": cannot copy to " + to + ": " + ec.message());
  WriteBytes(to, ReadBytes(file));
  return to;
}

}  // namespace kvsim
