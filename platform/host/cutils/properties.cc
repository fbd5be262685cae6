// In-memory property store of the host stand-in for libcutils. Safe to call
// from any thread, as the device's is: one lock guards the store. The store
// is never destroyed, so calls still work while another thread runs exit().
// Its functions are C functions, called from the library's noexcept ones: an
// allocation that fails inside them is a failed call, never an exception.
#include <cutils/properties.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr size_t kMaxValueLen = PROPERTY_VALUE_MAX - 1;

// Looked up by const char* without building a string: the library reads
// run-mode properties on hot paths.
using PropertyMap = std::map<std::string, std::string, std::less<>>;

struct PropertyStore {
  std::mutex lock;
  PropertyMap map;      // guarded by lock
  bool loaded = false;  // guarded by lock
};

// Made in static storage, so that making it allocates nothing, and never
// destroyed.
PropertyStore& Store() {
  alignas(PropertyStore) static unsigned char storage[sizeof(PropertyStore)];
  static PropertyStore* store = new (storage) PropertyStore();
  return *store;
}

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Reads "name=value" lines into map; a '#' at the start of a line makes it a
// comment.
void LoadFile(const char* path, PropertyMap& map) {
  // Closed also when an allocation fails half-way.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "r"), &std::fclose);
  if (f == nullptr) {
    std::fprintf(stderr, "host properties: cannot open %s\n", path);
    return;
  }
  char line[1024];
  while (std::fgets(line, sizeof(line), f.get()) != nullptr) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(text.substr(0, eq));
    std::string value = Trim(text.substr(eq + 1));
    if (name.empty() || value.size() > kMaxValueLen) continue;
    map[name] = value;
  }
}

// Called with store.lock held. A file that cannot be read whole for want of
// memory leaves the store empty.
void EnsureLoaded(PropertyStore& store) {
  if (store.loaded) return;
  store.loaded = true;
  const char* file = std::getenv("KVRIL_PROPERTY_FILE");
  if (file == nullptr || file[0] == '\0') return;
  try {
    PropertyMap loaded;
    LoadFile(file, loaded);
    store.map.swap(loaded);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "host properties: out of memory reading %s\n", file);
  }
}

int CopyOut(char* value, const char* text) {
  size_t len = std::strlen(text);
  if (len > kMaxValueLen) len = kMaxValueLen;
  std::memcpy(value, text, len);
  value[len] = '\0';
  return static_cast<int>(len);
}

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* default_value) {
  if (value == nullptr) return -1;
  PropertyStore& store = Store();
  std::lock_guard<std::mutex> hold(store.lock);
  EnsureLoaded(store);
  if (key != nullptr) {
    auto it = store.map.find(std::string_view(key));
    if (it != store.map.end() && !it->second.empty()) return CopyOut(value, it->second.c_str());
  }
  return CopyOut(value, default_value != nullptr ? default_value : "");
}

extern "C" int property_set(const char* key, const char* value) {
  if (key == nullptr || key[0] == '\0' || value == nullptr) return -1;
  if (std::strlen(value) > kMaxValueLen) return -1;
  PropertyStore& store = Store();
  std::lock_guard<std::mutex> hold(store.lock);
  EnsureLoaded(store);
  try {
    // Both texts are made first: a failed allocation leaves the store as it was.
    std::string name(key);
    std::string text(value);
    store.map.insert_or_assign(std::move(name), std::move(text));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

extern "C" void kvhost_property_reset(void) {
  PropertyStore& store = Store();
  std::lock_guard<std::mutex> hold(store.lock);
  store.map.clear();
  store.loaded = false;
  EnsureLoaded(store);
}
