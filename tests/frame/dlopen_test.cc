// Loads the built library the way the daemon does: dlopen with no host
// variables set, then bind by mangled name.
#include <android/log.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

template <typename Fn>
Fn Bind(void* handle, const char* symbol) {
  void* sym = dlsym(handle, symbol);
  EXPECT_NE(sym, nullptr) << symbol << ": " << dlerror();
  return reinterpret_cast<Fn>(sym);
}

int g_lines = 0;
void CountLine(const struct __android_logger_data*, const char*) { ++g_lines; }

TEST(Dlopen, QueriesBindByMangledNameAndSeeProperties) {
  for (const char* name : {"KVRIL_CUST_ROOT", "KVRIL_CFG_DIRS", "KVRIL_DEVICE_ROOT", "KVRIL_PROPERTY_FILE"}) {
    unsetenv(name);
  }
  void* lib = dlopen(KVRIL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();

  auto isFactory = Bind<bool (*)()>(lib, "_Z16KvrIsFactoryModev");
  auto isRd = Bind<bool (*)()>(lib, "_Z11KvrIsRdModev");
  auto isBeta = Bind<bool (*)()>(lib, "_Z16KvrIsBetaVersionv");
  auto isCommercial = Bind<bool (*)()>(lib, "_Z22KvrIsCommercialVersionv");
  auto isChina = Bind<bool (*)()>(lib, "_Z17KvrIsChinaProductv");
  // Reached through the library's dependencies, not linked by this program.
  auto propertySet = Bind<int (*)(const char*, const char*)>(lib, "property_set");
  auto setLogger = Bind<void (*)(__android_logger_function)>(lib, "__android_log_set_logger");
  ASSERT_TRUE(isFactory && isRd && isBeta && isCommercial && isChina && propertySet && setLogger);

  EXPECT_FALSE(isFactory());
  EXPECT_FALSE(isRd());
  EXPECT_FALSE(isBeta());
  EXPECT_TRUE(isCommercial());
  EXPECT_FALSE(isChina());

  EXPECT_EQ(propertySet("ro.runmode", "factory"), 0);
  EXPECT_EQ(propertySet("ro.logsystem.usertype", "3"), 0);
  EXPECT_TRUE(isFactory());
  EXPECT_TRUE(isBeta());
  EXPECT_FALSE(isCommercial());

  // A store look-up of a missing key writes one debug line.
  auto getSignalInt = Bind<void (*)(std::string, int*)>(
      lib, "_Z21KvrGetSignalConfigIntNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPi");
  auto setMinPriority = Bind<int (*)(int)>(lib, "__android_log_set_minimum_priority");
  ASSERT_TRUE(getSignalInt && setMinPriority);
  setMinPriority(ANDROID_LOG_DEBUG);
  setLogger(CountLine);
  int value = 7;
  getSignalInt("noSuchKey", &value);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(g_lines, 1);
  EXPECT_EQ(dlsym(lib, "ReadProperty"), nullptr);  // helpers stay hidden
  EXPECT_EQ(dlsym(lib, "_ZN5kvril12ReadPropertyEPKcS1_"), nullptr);
  dlclose(lib);
}

}  // namespace
