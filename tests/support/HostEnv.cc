/*
 * Sets up and tears down what the tests share with the host: properties, environment variables and
 * files on disk. The root classes build on TempDir, tying a variable to the directory's lifetime.
 * Properties and environment belong to the whole process, so a test starts from a known state only
 * after ResetHost().
 */
#include "HostEnv.h"

#include <cutils/properties.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvtest {

void ResetHost() {
  for (const char* name : {"KVRIL_CUST_ROOT", "KVRIL_CFG_DIRS", "KVRIL_DEVICE_ROOT", "KVRIL_PROPERTY_FILE"}) {
    unsetenv(name);
  }
  kvhost_property_reset();
}

void SetProp(const std::string& name, const std::string& value) {
  // Throwing ends the test at the setup step instead of letting it run on without the property.
  if (property_set(name.c_str(), value.c_str()) != 0) throw std::runtime_error("property_set " + name);
}

std::string GetProp(const std::string& name) {
  char value[PROPERTY_VALUE_MAX] = {};
  property_get(name.c_str(), value, "");
  return value;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in place,
  // which is why the pattern is a modifiable string.
  std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/kvril-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& rel, const std::string& content) const {
  std::string full = Join(rel);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("write " + full);
  return full;
}

std::string TempDir::MakeDir(const std::string& rel) const {
  std::string full = Join(rel);
  std::filesystem::create_directories(full);
  return full;
}

CloudRoot::CloudRoot() {
  MakeDir("cellular_cloud");
  setenv("KVRIL_CUST_ROOT", path().c_str(), 1);
}
// Runs before ~TempDir, so the variable is gone before its directory is removed.
CloudRoot::~CloudRoot() { unsetenv("KVRIL_CUST_ROOT"); }

DeviceRoot::DeviceRoot() { setenv("KVRIL_DEVICE_ROOT", path().c_str(), 1); }
DeviceRoot::~DeviceRoot() { unsetenv("KVRIL_DEVICE_ROOT"); }

void SetCfgDirs(const std::vector<std::string>& fields) {
  std::string joined;
  // Empty fields keep their place: "a", "" and "b" give "a::b", leaving slot 2 at "b".
  for (size_t i = 0; i < fields.size(); ++i) joined += (i ? ":" : "") + fields[i];
  setenv("KVRIL_CFG_DIRS", joined.c_str(), 1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace kvtest
