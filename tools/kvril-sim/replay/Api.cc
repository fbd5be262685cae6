/*
 * Fills the tables of function pointers through which the rest of the tool calls the library.
 * Binding only takes addresses; none of the bound functions is called here. A binder returns its
 * table by value once its last symbol is found, so a table that comes back is complete. The tables
 * do not keep the Library alive: it must outlive every use of them.
 */
#include "Api.h"

namespace kvsim {

namespace {

// Binds `field` to the library's `symbol`, typed as the field.
template <typename Fn>
void Bind(const Library& library, Fn& field, const char* symbol) {
  // The cast is unchecked: the type comes from the field and the address from the string, so the
  // two must describe the same signature. When a parameter changes in an exported header, its
  // mangled name here must change with it.
  field = library.Function<Fn>(symbol);
}

}  // namespace

SmoothApi BindSmooth(const Library& library) {
  SmoothApi api;
  Bind(library, api.init, "_Z28KvrInitSignalSmoothProcessori");
  Bind(library, api.process, "_Z22KvrProcessSignalSmoothR20KvrRilSignalStrengthi");
  Bind(library, api.enabled, "_Z28KvrIsSignalSmoothPropEnabledv");
  Bind(library, api.setThresholds, "_Z30KvrSetSignalStrengthThresholdsSt6vectorIiSaIiEEi");
  Bind(library, api.clear, "_Z25KvrClearSignalSmoothCachei");
  Bind(library, api.exceptional, "_Z18KvrExceptionalProci");
  return api;
}

// Members are bound as functions taking the object first, as the C++ ABI
// calls them.
CacheApi BindCache(const Library& library) {
  CacheApi api;
  // C1 and D1 name the complete-object constructor and destructor. The "ij" is the int and
  // unsigned int that follow the object; the object pointer itself does not show in a mangled
  // name.
  Bind(library, api.construct, "_ZN19KvSignalSmoothCacheC1Eij");
  Bind(library, api.destruct, "_ZN19KvSignalSmoothCacheD1Ev");
  Bind(library, api.updateConfig, "_ZN19KvSignalSmoothCache17UpdateConfigValueEv");
  Bind(library, api.add, "_ZN19KvSignalSmoothCache13AddToSigQueueEi");
  Bind(library, api.queue, "_ZN19KvSignalSmoothCache11GetSigQueueEv");
  return api;
}

ConfigApi BindConfig(const Library& library) {
  ConfigApi api;
  Bind(library, api.decode, "_Z18KvrDecodeConfigXmlv");
  Bind(library, api.signalInt, "_Z21KvrGetSignalConfigIntNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPi");
  Bind(library, api.callSelfcureInt,
       "_Z27KvrGetCallSelfcureConfigIntNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPi");
  // B5cxx11 is the tag GCC adds when std::string appears in the return type but not in the
  // parameters. Without it the name would not be found.
  Bind(library, api.causes, "_Z26KvrGetCallConfigCauseArrayB5cxx11v");
  Bind(library, api.plmns, "_Z25KvrGetCallConfigPlmnArrayB5cxx11v");
  Bind(library, api.smsRules, "_Z26KvrGetSmsRetryCauseRuleSetB5cxx11v");
  Bind(library, api.facNotSuppPlmns, "_Z38KvrGetFacNotSuppAsNoNwFeaturePlmnArrayB5cxx11v");
  Bind(library, api.forceUssdPlmns, "_Z37KvrGetForceUssdOnePopFeaturePlmnArrayB5cxx11v");
  return api;
}

BandApi BindBand(const Library& library) {
  BandApi api;
  Bind(library, api.decode, "_Z20KvrDecodeBandInfoXmlv");
  Bind(library, api.byArfcn, "_Z21KvrGetBandInfoByArfcnjRSt6vectorIiSaIiEE");
  return api;
}

ChipsetApi BindChipset(const Library& library) {
  ChipsetApi api;
  Bind(library, api.decode, "_Z21KvrCloudPropXmlDecodev");
  Bind(library, api.text, "_Z17KvrGetParamConfigPKcPciS0_");
  Bind(library, api.integer, "_Z20KvrGetParamConfigIntPKcPii");
  Bind(library, api.boolean, "_Z21KvrGetParamConfigBoolPKcPbb");
  return api;
}

OnsApi BindOns(const Library& library) {
  OnsApi api;
  Bind(library, api.lookup, "_Z24KvrLookupUECustomizedOnsPKcPcS1_");
  Bind(library, api.updateNitz, "_Z17KvrUpdateNitzPropbii");
  return api;
}

PhyApi BindPhy(const Library& library) {
  PhyApi api;
  Bind(library, api.init, "_Z21KvrInitPhycomcfgTablev");
  Bind(library, api.readFile, "_Z11GetFileDataPKc");
  Bind(library, api.readIgnoreFile, "_Z23GetIgnorePhyCfgFileDataPKc");
  Bind(library, api.cmdKey, "_Z18KvrGetDeviceCmdKeyNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES4_");
  Bind(library, api.antLockCmds,
       "_Z17KvrGetAntLockCmdsRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERSt6vectorIS4_SaIS4_EE");
  // These three point at the library's own variables, so a read through them gives the value at
  // that moment, not at binding. The first and third are plain names because untagged global
  // variables are not mangled.
  api.version = library.Data<const uint8_t>("g_phyComCfgVersion");
  api.ignoreList = library.Data<const std::string>("_Z17g_ignorePhyComCfgB5cxx11");
  api.bitmap = library.Data<const uint16_t>("g_devStateBitMapRecord");
  return api;
}

FrameApi BindFrame(const Library& library) {
  FrameApi api;
  Bind(library, api.isFactory, "_Z16KvrIsFactoryModev");
  Bind(library, api.isRd, "_Z11KvrIsRdModev");
  Bind(library, api.isBeta, "_Z16KvrIsBetaVersionv");
  Bind(library, api.isCommercial, "_Z22KvrIsCommercialVersionv");
  Bind(library, api.isChina, "_Z17KvrIsChinaProductv");
  Bind(library, api.antControlSupported, "_Z21IfAntControlSupportedv");
  Bind(library, api.cloudDataCount, "_Z20KvrGetCloudDataCountPKcS0_");
  Bind(library, api.mccData, "_Z13KvrGetMccDataPKci");
  Bind(library, api.dplmnData, "_Z15KvrGetDplmnDataPKci");
  return api;
}

PropertyApi BindProperties(const Library& library) {
  PropertyApi api;
  // Plain C names carry no parameter types, so the lookup succeeds whatever the signature. The
  // types in PropertyApi have to be kept right by hand.
  Bind(library, api.get, "property_get");
  Bind(library, api.set, "property_set");
  return api;
}

}  // namespace kvsim
