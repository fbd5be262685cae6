// Decoding the chipset parameter file: the device identity, the matching
// levels, the value that wins, and the errors that remove a parameter.
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrChipsetParam.h"
#include "LogCapture.h"

namespace {

using Strings = std::vector<std::string>;

// Relative to the cloud directory; below the test root the file is
// cellular_cloud/quarry/chipset_prop.xml.
constexpr char kChipsetFile[] = "quarry/chipset_prop.xml";
// Passed as the caller's default. These tests set no system property with a parameter's name, so
// getting this text back means that no value was selected.
constexpr char kUnset[] = "<unset>";

// Vendor and country are separate properties but are matched as one joined text: cmcc and cn
// become cmcc_cn.
void SetDevice(const char* prism, const char* model, const char* vendor, const char* country) {
  kvtest::SetProp("ro.build.version.prism", prism);
  kvtest::SetProp("ro.product.model", model);
  kvtest::SetProp("msc.sys.vendor", vendor);
  kvtest::SetProp("msc.sys.country", country);
}

// The text goes in unescaped, so each case supplies its own markup and entities.
std::string ParaList(const std::string& params) { return "<chipset><ParaList>" + params + "</ParaList></chipset>"; }

// The selected value of a parameter that has no system property.
std::string Value(const char* name) {
  // A selected value that does not fit the buffer is passed over in a lookup, so this one is
  // larger than any value the cases select.
  char value[128] = {};
  KvrGetParamConfig(name, value, sizeof(value), kUnset);
  return value;
}

// A device on release 13.0.0, model KV-N20, vendor/country cmcc_cn.
class ChipsetDecode : public ::testing::Test {
 protected:
  // Runs after the fixture's members are built, so the reset in FreshHost cannot wipe the device
  // properties set here.
  void SetUp() override { SetDevice("13.0.0", "KV-N20", "cmcc", "cn"); }
  // Replaces the whole file and decodes it again. The result is the number of parameters kept, not
  // of elements read.
  int Decode(const std::string& params) {
    root.WriteCloud(kChipsetFile, ParaList(params));
    return KvrCloudPropXmlDecode();
  }
  struct FreshHost {
    FreshHost() { kvtest::ResetHost(); }
  } fresh;  // before root, which sets the cloud variable
  kvtest::CloudRoot root;
};

TEST_F(ChipsetDecode, ReadsTheDeviceIdentity) {
  kvtest::LogCapture log;
  Decode("");
  EXPECT_TRUE(
      log.Has(ANDROID_LOG_DEBUG, "KvrProcessProductInfo, product info, prism: 13.0.0, product: KV-N20, vc: cmcc_cn"));
  kvtest::ResetHost();
  // The new root sets the cloud variable again after the reset. No chipset file is written to it,
  // yet the identity is still the first line logged; with all properties unset, only the
  // underscore joining vendor and country remains.
  kvtest::CloudRoot other;
  log.Clear();
  KvrCloudPropXmlDecode();
  EXPECT_EQ(log.Texts()[0], "KvrProcessProductInfo, product info, prism: , product: , vc: _");
}

// The last applicable value element in document order wins, across levels.
TEST_F(ChipsetDecode, LastApplicableValueWins) {
  struct Case {
    const char* name;
    const char* body;
    const char* expected;
  } cases[] = {
      {"default first",
       "<prism group=\"default\">4</prism>"
       "<prism group=\"12.0.0,13.0.0\"><product group=\"default\">7</product></prism>",
       "7"},
      {"default last",
       "<prism group=\"12.0.0,13.0.0\"><product group=\"default\">7</product></prism>"
       "<prism group=\"default\">4</prism>",
       "4"},
      {"no match",
       "<prism group=\"default\">4</prism><prism group=\"12.0.0\"><product group=\"default\">7</product>"
       "</prism>",
       "4"},
      {"containment",
       "<prism group=\"x13.0.0.1\"><product group=\"KV-N20P\"><vendor group=\"open_eu,cmcc_cn\">v"
       "</vendor><vendor group=\"ct_cn\">w</vendor></product></prism>",
       "v"},
      {"vendor default then match",
       "<prism group=\"13.0.0\"><product group=\"KV-N20\">"
       "<vendor group=\"default\">d</vendor><vendor group=\"cmcc_cn\">m</vendor>"
       "</product><product group=\"KV-T30\">t</product></prism>",
       "m"},
      {"case-sensitive match",
       "<prism group=\"default\">4</prism><prism group=\"13.0.0\">"
       "<product group=\"kv-n20\">x</product></prism>",
       "4"},
      {"spaces and entities kept", "<prism group=\"default\"> 1&lt;2 </prism>", " 1<2 "},
      {"nothing applies", "<prism group=\"12.0.0\"><product group=\"default\">7</product></prism>", kUnset},
  };
  for (const Case& c : cases) {
    // Every row uses the same name, so the last row also shows that the value of the row before
    // does not survive a new decode.
    Decode(std::string("<param group=\"p\">") + c.body + "</param>");
    EXPECT_EQ(Value("p"), c.expected) << c.name;
  }
}

// Three elements carry two names, so the count is 2, and p holds the value of its second element.
TEST_F(ChipsetDecode, LaterParamElementOfTheSameNameOverwrites) {
  EXPECT_EQ(Decode("<param group=\"p\"><prism group=\"default\">1</prism></param>"
                   "<param group=\"q\"><prism group=\"default\">9</prism></param>"
                   "<param group=\"p\"><prism group=\"default\">2</prism></param>"),
            2);
  EXPECT_EQ(Value("p"), "2");
  EXPECT_EQ(Value("q"), "9");
}

// An empty text is contained in every text, so an empty release matches the group "anything". Its
// product default then gives 7, which replaces the earlier 4.
TEST_F(ChipsetDecode, EmptyDeviceValueMatchesEveryPattern) {
  SetDevice("", "KV-N20", "cmcc", "cn");
  Decode(
      "<param group=\"p\"><prism group=\"default\">4</prism>"
      "<prism group=\"anything\"><product group=\"default\">7</product></prism></param>");
  EXPECT_EQ(Value("p"), "7");
}

// The first param element marks the start of the list; what stands before it is skipped, and from
// there on the tag name no longer matters. Of the four elements that follow, p and n are kept, one
// has no name and one has no prism child, hence 2.
TEST_F(ChipsetDecode, ElementsAfterTheFirstParamAreParams) {
  kvtest::LogCapture log;
  EXPECT_EQ(Decode("<note>skipped</note><param group=\"p\"><prism group=\"default\">1</prism></param>"
                   "<note>no name</note><note group=\"n\"><prism group=\"default\">3</prism></note>"
                   "<param group=\"noprism\"><product group=\"default\">1</product></param>"),
            2);
  EXPECT_EQ(Value("n"), "3");
  EXPECT_EQ(Value("noprism"), kUnset);
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, "KvrCloudConfigXmlParse, param name get fail.\n"), 1);
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, "KvrCloudConfigXmlParse, No prism exist.\n"), 1);
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, "KvrCloudPropXmlDecode, configFilePath is " +
                                            root.Join("cellular_cloud/quarry/chipset_prop.xml") +
                                            ", cloud config num is 2"));
}

// Each error stops its parameter and removes it, also the value an earlier
// element of the same name left.
TEST_F(ChipsetDecode, ErrorsRemoveTheParameter) {
  // In the last row 1 is accepted first, then group x does not match, so its lack of content is no
  // error, and the prism without a group attribute fails. That late error discards the 1 as well.
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"<prism>1</prism>", "KvrCloudConfigXmlParseElementPrism, QueryStringAttribute type failed. \n"},
      {"<prism group=\"default\"></prism>", "KvrCloudConfigXmlParseElementPrism, get prismDefaultValue failed. \n"},
      {"<prism group=\"default\"><b>x</b></prism>",
       "KvrCloudConfigXmlParseElementPrism, get prismDefaultValue failed. \n"},
      // Only a first child that is text counts, not text after a comment.
      {"<prism group=\"default\"><!-- note -->5</prism>",
       "KvrCloudConfigXmlParseElementPrism, get prismDefaultValue failed. \n"},
      {"<prism group=\"13.0.0\">5</prism>", "KvrCloudConfigXmlParseElementPrism, No product exist. \n"},
      {"<prism group=\"Default\">5</prism>", nullptr},  // a pattern, not the marker: set below
      {"<prism group=\"13.0.0\"><product>1</product></prism>",
       "KvrCloudConfigXmlParseElementProduct, QueryStringAttribute type failed \n"},
      {"<prism group=\"13.0.0\"><product group=\"default\"/></prism>",
       "KvrCloudConfigXmlParseElementProduct, get productValue failed \n"},
      {"<prism group=\"13.0.0\"><product group=\"KV-N20\">5</product></prism>",
       "KvrCloudConfigXmlParseElementProduct, No product exist. \n"},
      {"<prism group=\"13.0.0\"><product group=\"KV-N20\"><vendor>1</vendor></product></prism>",
       "KvrCloudConfigXmlParseElementVendor, QueryStringAttribute type failed \n"},
      {"<prism group=\"13.0.0\"><product group=\"KV-N20\"><vendor group=\"cmcc_cn\"></vendor></product></prism>",
       "KvrCloudConfigXmlParseElementVendor, get vendorValue failed \n"},
      {"<prism group=\"13.0.0\"><product group=\"KV-N20\"><vendor group=\"default\"><!---->v</vendor></product>"
       "</prism>",
       "KvrCloudConfigXmlParseElementVendor, get vendorValue failed \n"},
      {"<prism group=\"default\">1</prism><prism group=\"x\"/><prism/>",
       "KvrCloudConfigXmlParseElementPrism, QueryStringAttribute type failed. \n"},
  };
  for (const Case& c : cases) {
    // The row without an error text needs a release that occurs in "Default", and "efault" does.
    // The element is then matched as a pattern and fails for want of a product child; taken as the
    // default marker, it would have yielded 5.
    if (c.error == nullptr) {
      SetDevice("efault", "KV-N20", "cmcc", "cn");
    } else {
      // Set again for each row, because the row before may have left the other release in place.
      SetDevice("13.0.0", "KV-N20", "cmcc", "cn");
    }
    kvtest::LogCapture log;
    // The first element stores "old" and the second one fails, so a count of 0 shows that the
    // stored value went too.
    int count = Decode(std::string("<param group=\"p\"><prism group=\"default\">old</prism></param>") +
                       "<param group=\"p\">" + c.body + "</param>");
    EXPECT_EQ(count, 0) << c.body;
    EXPECT_EQ(Value("p"), kUnset) << c.body;
    const char* error = c.error != nullptr ? c.error : "KvrCloudConfigXmlParseElementPrism, No product exist. \n";
    EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, error), 1) << c.body;
    EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, "KvrCloudConfigXmlParse, param p parse fail."), 1) << c.body;
  }
}

TEST_F(ChipsetDecode, UnusableFilesLeaveTheMapEmpty) {
  const char* kLoadFailed = "KvrCloudPropXmlDecode, docXml.LoadFile failed\n";
  std::string deep = "<param group=\"p\"><prism group=\"default\">1</prism></param>";
  // Well-formed XML, but nested a thousand levels deep, which is expected to fail at loading just
  // as broken text does.
  for (int i = 0; i < 1000; ++i) deep = "<ParaList>" + deep + "</ParaList>";
  // In the binary row the literal is split after \x7f because the hex escape would otherwise run
  // on into the E. The length 9 keeps the two trailing zero bytes. The last two rows load but have
  // the wrong names: paralist differs from ParaList in case, and para is not param.
  struct Case {
    std::string content;
    const char* error;
  } cases[] = {
      {"", kLoadFailed},
      {"<chipset><ParaList><param group=\"p\">", kLoadFailed},
      {std::string("\x7f"
                   "ELF\x02\x01\x01\0\0",
                   9),
       kLoadFailed},
      {"<chipset>" + deep + "</chipset>", kLoadFailed},
      {"<chipset><paralist/></chipset>", "KvrCloudPropXmlDecode, paraList is NULL\n"},
      {"<chipset><ParaList><para group=\"p\"/></ParaList></chipset>", "KvrCloudPropXmlDecode, No para config exist\n"},
  };
  for (const Case& c : cases) {
    // Fills the map first, and the assertion proves it, so the unset value found later comes from
    // the failed decode and not from a map that was empty all along.
    Decode("<param group=\"p\"><prism group=\"default\">1</prism></param>");
    ASSERT_EQ(Value("p"), "1");
    root.WriteCloud(kChipsetFile, c.content);
    kvtest::LogCapture log;
    EXPECT_EQ(KvrCloudPropXmlDecode(), 0) << c.content.substr(0, 40);
    EXPECT_EQ(Value("p"), kUnset);
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, c.error)) << c.content.substr(0, 40);
    // Comparing pointers is enough here, since the rows that fail to load hold this very pointer.
    if (c.error == kLoadFailed) {
      EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrCloudPropXmlDecode, config is NULL\n"));
    }
  }
}

TEST_F(ChipsetDecode, MissingFileEmptiesTheMapUntilTheNextDecode) {
  Decode("<param group=\"p\"><prism group=\"default\">1</prism></param>");
  // Kept so that the same bytes can be put back, which shows that a decode without the file does
  // not hinder the next one.
  std::string content = kvtest::ReadFile(root.Join("cellular_cloud/quarry/chipset_prop.xml"));
  std::remove(root.Join("cellular_cloud/quarry/chipset_prop.xml").c_str());
  kvtest::LogCapture log;
  EXPECT_EQ(KvrCloudPropXmlDecode(), 0);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrCloudPropXmlDecode: cota->found != true"));
  EXPECT_EQ(Value("p"), kUnset);
  root.WriteCloud(kChipsetFile, content);
  EXPECT_EQ(KvrCloudPropXmlDecode(), 1);
  EXPECT_EQ(Value("p"), "1");
  // The restored file is still on disk, but without this variable the lookup gives no result
  // object at all, which is logged differently from a file not found. The map is emptied in both
  // cases.
  unsetenv("KVRIL_CUST_ROOT");
  log.Clear();
  EXPECT_EQ(KvrCloudPropXmlDecode(), 0);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrCloudPropXmlDecode: cota == nullptr"));
  EXPECT_EQ(Value("p"), kUnset);
}

}  // namespace
