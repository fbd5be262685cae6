/*
 * Fills the same table of function pointers from two sources: the functions this program is linked
 * with, and a shared object opened at run time and searched by mangled name. A benchmark that
 * takes the table can therefore time either build with the same code. Opening works on a private
 * copy under the temporary root, and a failure to load or to find a symbol throws.
 */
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

// Fn is deduced from the member being filled and nothing checks it against the symbol, so the
// member's type must match the function's real signature.
template <typename Fn>
void Bind(void* handle, const char* name, Fn* fn) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("missing symbol ") + name);
  *fn = reinterpret_cast<Fn>(symbol);
}

}  // namespace

// The initialisers are matched to the members of Api by position. Some members share a type, such
// as decodeConfigXml and decodeBandInfoXml, so swapping those two would still compile.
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

Library::Library(const std::string& path) {
  // Numbers the copies so that each Library opens a file of its own; dlopen on a file already
  // loaded would return the existing handle.
  static std::atomic<int> copies{0};
  const std::string copy = Root() + "/libkvril-" + std::to_string(copies++) + ".so";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (handle == nullptr) throw std::runtime_error(dlerror());
  // A mangled name encodes the parameter types but not the return type, so a build with other
  // parameters fails here, while a changed return type goes unnoticed.
  Bind(handle, "_Z21KvrCloudPropXmlDecodev", &mApi.cloudPropXmlDecode);
  Bind(handle, "_Z18KvrDecodeConfigXmlv", &mApi.decodeConfigXml);
  Bind(handle, "_Z25KvrGetCallConfigPlmnArrayB5cxx11v", &mApi.getCallConfigPlmnArray);
  Bind(handle, "_Z20KvrDecodeBandInfoXmlv", &mApi.decodeBandInfoXml);
  Bind(handle, "_Z21KvrGetBandInfoByArfcnjRSt6vectorIiSaIiEE", &mApi.getBandInfoByArfcn);
  Bind(handle, "_Z11GetFileDataPKc", &mApi.getFileData);
  Bind(handle, "_Z17KvrGetAntLockCmdsRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERSt6vectorIS4_SaIS4_EE",
       &mApi.getAntLockCmds);
  Bind(handle, "_Z24KvrLookupUECustomizedOnsPKcPcS1_", &mApi.lookupUECustomizedOns);
  Bind(handle, "_Z28KvrInitSignalSmoothProcessori", &mApi.initSignalSmoothProcessor);
  Bind(handle, "_Z30KvrSetSignalStrengthThresholdsSt6vectorIiSaIiEEi", &mApi.setSignalStrengthThresholds);
  Bind(handle, "_Z22KvrProcessSignalSmoothR20KvrRilSignalStrengthi", &mApi.processSignalSmooth);
}

}  // namespace kvbench
