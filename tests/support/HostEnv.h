// Fixtures for the host contract: the property store, temporary directories,
// and the environment variables that point the stand-ins at them
// (KVRIL_CUST_ROOT, KVRIL_CFG_DIRS, KVRIL_DEVICE_ROOT).
#ifndef KVRIL_TESTS_SUPPORT_HOSTENV_H
#define KVRIL_TESTS_SUPPORT_HOSTENV_H

#include <string>
#include <vector>

namespace kvtest {

// Empties the property store and clears the host variables.
void ResetHost();
void SetProp(const std::string& name, const std::string& value);
std::string GetProp(const std::string& name);

// A temporary directory, removed with its contents when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Join(const std::string& rel) const { return path_ + "/" + rel; }
  // Writes `content` to rel, creating parent directories; returns the path.
  std::string Write(const std::string& rel, const std::string& content) const;
  std::string MakeDir(const std::string& rel) const;

 private:
  std::string path_;
};

// A cloud root for the customisation stand-in: KVRIL_CUST_ROOT points at it
// while it lives. Files of the cloud tree go under "cellular_cloud/".
class CloudRoot : public TempDir {
 public:
  CloudRoot();
  ~CloudRoot();
  std::string WriteCloud(const std::string& rel, const std::string& content) const {
    return Write("cellular_cloud/" + rel, content);
  }
};

// A device root: KVRIL_DEVICE_ROOT points at it while it lives.
class DeviceRoot : public TempDir {
 public:
  DeviceRoot();
  ~DeviceRoot();
};

// Sets KVRIL_CFG_DIRS to `fields` joined with ':' (field i is slot i).
void SetCfgDirs(const std::vector<std::string>& fields);

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace kvtest

#endif  // KVRIL_TESTS_SUPPORT_HOSTENV_H
