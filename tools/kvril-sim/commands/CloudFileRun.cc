/*
 * Puts an optional input file into the work tree at the path the library reads and opens a session
 * on that tree. Two helpers turn a file's parse result into a message or an exit status.
 */
#include "CloudFileRun.h"

#include <iostream>

#include "Text.h"

namespace kvsim {

CloudFileRun::CloudFileRun(const std::optional<std::string>& path, const char* cloudPath) : host_(HostIn(work_)) {
  if (!path) return;
  file_ = std::make_unique<CheckedFile>(*path);
  std::string rel = std::string("cloud/") + cloudPath;
  // Split at the last slash: "cloud/a/b.xml" makes the directory "cloud/a" and writes "/b.xml"
  // under it.
  WriteText(work_.MakeDir(rel.substr(0, rel.rfind('/'))) + rel.substr(rel.rfind('/')), file_->Text());
}

const Session& CloudFileRun::Start(const Args& args) {
  session_ = std::make_unique<Session>(args, host_, work_.Path());
  // Another call replaces the session, and references returned before then dangle.
  return *session_;
}

std::string NotRead(const CheckedFile& file) {
  std::string line = file.ErrorLine() > 0 ? " (line " + std::to_string(file.ErrorLine()) + ")" : "";
  return "file not read: " + file.ErrorText() + line + "; the library keeps its values";
}

int ReadStatus(const CheckedFile& file, const std::string& path) {
  if (file.Parsed()) return 0;
  std::string line = file.ErrorLine() > 0 ? ":" + std::to_string(file.ErrorLine()) : "";
  std::cout.flush();
  std::cerr << "kvril-sim: error: " << path << line << ": " << file.ErrorText() << "; the library keeps its values\n";
  return 2;
}

}  // namespace kvsim
