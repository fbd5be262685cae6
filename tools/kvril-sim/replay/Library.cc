/*
 * Wraps one dlopen handle: the constructor obtains it, Symbol resolves names through it, and the
 * destructor closes it. A failed load throws from the constructor, so the destructor never sees a
 * null handle.
 */
#include "Library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "Error.h"

namespace kvsim {

Library::Library(const std::string& path) : path_(path), handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) throw ToolError("cannot load " + path + ": " + dlerror());
}

Library::~Library() { dlclose(handle_); }

void* Library::Symbol(const char* symbol) const {
  // Clears any older error, so that the text read below belongs to this dlsym.
  dlerror();
  void* address = dlsym(handle_, symbol);
  if (address == nullptr) {
    const char* why = dlerror();
    throw ToolError(path_ + " does not export " + symbol + (why != nullptr ? std::string(" (") + why + ")" : "") +
                    ": the library does not offer this signature");
  }
  return address;
}

std::string Library::DefaultPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw ToolError("cannot find this program's directory (" + ec.message() + "); use --lib PATH");
  // For example, /opt/kv/bin/sim gives /opt/kv/lib/libkvril.so.
  return (self.parent_path().parent_path() / "lib" / "libkvril.so").string();
}

}  // namespace kvsim
