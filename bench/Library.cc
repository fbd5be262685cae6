#include "Library.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrOperatorName.h"
#include "KvrSignalSmooth.h"
#include "KvrPhyComCfg.h"

namespace kvbench {
namespace {

template <typename Fn>
void Bind(void* handle, const char* name, Fn* fn) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("missing symbol ") + name);
  *fn = reinterpret_cast<Fn>(symbol);
}

}  // namespace

const Api& LinkedApi() {
  static const Api api = {KvrCloudPropXmlDecode,
                          KvrDecodeConfigXml,
                          KvrGetCallConfigPlmnArray,
                          KvrDecodeBandInfoXml,
                          KvrGetBandInfoByArfcn,
                          GetFileData,
                          KvrGetAntLockCmds,
                          KvrLookupUECustomizedOns,
                          KvrInitSignalSmoothProcessor,
                          KvrSetSignalStrengthThresholds,
                          KvrProcessSignalSmooth};
  return api;
}

std::string LinkedPath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&GetFileData), &info) == 0 || info.dli_fname == nullptr) {
    throw std::runtime_error("libkvril.so not found");
  }
  return info.dli_fname;
}

Library::Library(const std::string& path) {
  static std::atomic<int> copies{0};
  mCopy = Root() + "/libkvril-" + std::to_string(copies++) + ".so";
  std::filesystem::copy_file(path, mCopy, std::filesystem::copy_options::overwrite_existing);
  Reload();
}

Library::~Library() { Unload(); }

void Library::Reload() {
  Unload();
  mHandle = dlopen(mCopy.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (mHandle == nullptr) throw std::runtime_error(dlerror());
  Bind(mHandle, "_Z21KvrCloudPropXmlDecodev", &mApi.cloudPropXmlDecode);
  Bind(mHandle, "_Z18KvrDecodeConfigXmlv", &mApi.decodeConfigXml);
  Bind(mHandle, "_Z25KvrGetCallConfigPlmnArrayB5cxx11v", &mApi.getCallConfigPlmnArray);
  Bind(mHandle, "_Z20KvrDecodeBandInfoXmlv", &mApi.decodeBandInfoXml);
  Bind(mHandle, "_Z21KvrGetBandInfoByArfcnjRSt6vectorIiSaIiEE", &mApi.getBandInfoByArfcn);
  Bind(mHandle, "_Z11GetFileDataPKc", &mApi.getFileData);
  Bind(mHandle, "_Z17KvrGetAntLockCmdsRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERSt6vectorIS4_SaIS4_EE",
       &mApi.getAntLockCmds);
  Bind(mHandle, "_Z24KvrLookupUECustomizedOnsPKcPcS1_", &mApi.lookupUECustomizedOns);
  Bind(mHandle, "_Z28KvrInitSignalSmoothProcessori", &mApi.initSignalSmoothProcessor);
  Bind(mHandle, "_Z30KvrSetSignalStrengthThresholdsSt6vectorIiSaIiEEi", &mApi.setSignalStrengthThresholds);
  Bind(mHandle, "_Z22KvrProcessSignalSmoothR20KvrRilSignalStrengthi", &mApi.processSignalSmooth);
}

void Library::Unload() {
  if (mHandle != nullptr) dlclose(mHandle);
  mHandle = nullptr;
}

}  // namespace kvbench
