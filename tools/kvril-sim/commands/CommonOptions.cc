/*
 * Supplies option records that commands put into their usage, and decides from the parsed
 * arguments whether a device was named: none of its options, all four, or a UsageError.
 */
#include "CommonOptions.h"

#include "Error.h"
#include "Session.h"

namespace kvsim {

// The parameter is a copy, so appending changes only the returned list; the command's own options
// come first, the library's after them in their own order.
std::vector<OptionSpec> WithLibrary(std::vector<OptionSpec> options) {
  std::vector<OptionSpec> library = LibraryOptions();
  options.insert(options.end(), library.begin(), library.end());
  return options;
}

OptionSpec JsonOption() { return {"json", "", "print JSON instead of text (its shape: README, \"JSON output\")"}; }

OptionSpec StrictOption() { return {"strict", "", "warnings fail the build (exit 2): nothing is written"}; }

OptionSpec SvgOption() { return {"svg", "FILE", "also write the plot of raw against reported RSRP as SVG"}; }

OptionSpec ColumnsOption() {
  return {"columns", "ROLE=NAME,...", "the log's columns, e.g. time=Timestamp,lte=RSRP,nr=NRxRSRP,mode=NetworkMode"};
}

OptionSpec ModesOption() {
  return {"modes", "MODE=lte|nr|both|none,...", "the RATs the rows of a network mode hold, e.g. \"NR SA=nr,IWLAN=none\""};
}

OptionSpec ThresholdsOption() {
  return {"thresholds", "SLOT:LIST",
          "hand the slot this list instead of Android's, e.g. 0:3,4,128,118,108,98 (repeatable)"};
}

// Presence is what counts, not content, so an option given with an empty value is still counted.
// With only --prism and --vendor, given is 2 and missing becomes "--model, --country", which the
// error quotes.
bool DeviceGiven(const Args& args) {
  std::string missing;
  size_t given = 0;
  for (const char* name : {"prism", "model", "vendor", "country"}) {
    if (args.Has(name)) {
      ++given;
    } else {
      missing += std::string(missing.empty() ? "" : ", ") + "--" + name;
    }
  }
  if (given == 0) return false;
  if (given < 4) {
    throw UsageError("the device needs --prism, --model, --vendor and --country: " + missing +
                     " not given (an empty value matches every pattern, so what is selected would be no phone's; "
                     "give --NAME '' for a value that is empty on the phone)");
  }
  return true;
}

}  // namespace kvsim
