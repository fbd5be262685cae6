// The library as the daemon sees it: loaded with dlopen, every function
// bound by the mangled name of its exact signature. A symbol that is not
// there is a ToolError naming it and the library, never a crash.
//
// Ownership: a Library owns its handle and closes it when destroyed; the
// pointers it hands out are valid until then.
#ifndef KVRIL_TOOLS_SIM_LIBRARY_H
#define KVRIL_TOOLS_SIM_LIBRARY_H

#include <string>

namespace kvsim {

class Library {
 public:
  // Loads `path` with RTLD_NOW; throws when it cannot be loaded.
  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The address of `symbol` in the library or its dependencies.
  void* Symbol(const char* symbol) const;

  template <typename Fn>
  Fn Function(const char* symbol) const {
    return reinterpret_cast<Fn>(Symbol(symbol));
  }
  template <typename T>
  T* Data(const char* symbol) const {
    return static_cast<T*>(Symbol(symbol));
  }

  // <directory of this program>/../lib/libkvril.so
  static std::string DefaultPath();

 private:
  std::string path_;
  void* handle_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_LIBRARY_H
