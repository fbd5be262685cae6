// check for BandInfo.xml: the table the library builds, and rows that can
// never match or that another row shadows.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "Api.h"
#include "Check.h"
#include "Text.h"
#include "formats/AtoiText.h"
#include "formats/KvrCloudPaths.h"
#include "formats/KvrCloudXmlNames.h"

namespace kvsim {
namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
namespace names = kvril::xmlnames;

// One row of the checker's copy of the band table. `item` points into the CheckedFile's document,
// so a Row must not outlive that file. The bounds are kept twice: as unsigned numbers for
// comparing, and as the file's text, because after the cast a "-1" is just 4294967295 and Judge
// could no longer tell that the file had a minus sign.
struct Row {
  const XMLElement* item;
  int band;
  uint32_t min;  // compared as the library compares them
  uint32_t max;
  std::string minText;
  std::string maxText;
};

std::string Range(uint32_t min, uint32_t max) { return std::to_string(min) + ".." + std::to_string(max); }

// The bands of `arfcn` in the checker's table.
std::vector<int> Lookup(const std::vector<Row>& rows, uint32_t arfcn) {
  // Both bounds are inclusive. Bands come out in row order and a band held by two matching rows
  // appears twice; CheckBand compares this vector element by element with the library's answer, so
  // sorting or removing duplicates here would report false mismatches.
  std::vector<int> bands;
  for (const Row& r : rows) {
    if (r.min <= arfcn && arfcn <= r.max) bands.push_back(r.band);
  }
  return bands;
}

std::string BandList(const std::vector<int>& bands) {
  std::string text;
  for (int band : bands) text += (text.empty() ? "" : ", ") + std::to_string(band);
  return "[" + text + "]";
}

// Walk turns the document into rows while reporting on them, and Judge compares a new row with
// those before it. Nothing here calls the library; CheckBand does that afterwards with the rows
// returned.
class BandChecker {
 public:
  BandChecker(const CheckedFile& file, FileReport& report) : c_(file, report) {}

  // The rows the library builds, or false when it keeps its table.
  bool Walk(const XMLElement& root, std::vector<Row>& rows) {
    c_.UnknownChildren(root, {names::kBandInfoList});
    const XMLElement* list = c_.Section(root, names::kBandInfoList);
    if (list == nullptr) {
      c_.Error("nothing-read", root,
               "no <" + std::string(names::kBandInfoList) + "> under <" + root.Name() +
                   ">: the library keeps the band table it has");
      return false;
    }
    c_.IgnoredAttributes(*list, {});
    c_.IgnoredText(*list);
    // The order of these names matters: the first is taken as the band, the second as the minimum
    // and the third as the maximum when the Row is filled below.
    std::vector<std::string> attrs = Names(names::kBandAttributes);
    for (const XMLElement* item : c_.List(*list, names::kItem)) {
      c_.IgnoredAttributes(*item, attrs);
      c_.IgnoredText(*item);
      c_.UnknownChildren(*item, {});
      const XMLAttribute* found[3] = {};
      std::string missing;
      for (size_t i = 0; i < 3; ++i) {
        found[i] = item->FindAttribute(attrs[i].c_str());
        if (found[i] == nullptr) missing += (missing.empty() ? "'" : ", '") + attrs[i] + "'";
      }
      // An incomplete row stops here, before its attributes are recorded as used and before it can
      // count as an overlap partner for later rows.
      if (!missing.empty()) {
        c_.Warn("incomplete-item", *item, "the row is skipped: it lacks " + missing);
        continue;
      }
      // The conversion goes through a signed int and then a cast, so "-1" becomes 4294967295 and
      // compares as the largest bound.
      Row row{item,
              kvril::AtoiText(found[0]->Value()),
              static_cast<uint32_t>(kvril::AtoiText(found[1]->Value())),
              static_cast<uint32_t>(kvril::AtoiText(found[2]->Value())),
              found[1]->Value(),
              found[2]->Value()};
      for (const XMLAttribute* attr : found) {
        // The downlink bounds are held as unsigned.
        bool asUnsigned = attr != found[0];
        int read = kvril::AtoiText(attr->Value());
        c_.IntText(*item, *attr,
                   asUnsigned ? std::to_string(static_cast<uint32_t>(read)) : std::to_string(read), asUnsigned);
        c_.Use(*item, *attr, "bandInfoList/item@" + std::string(attr->Name()),
               std::to_string(kvril::AtoiText(attr->Value())));
      }
      // Judged before it is added, so that a row is compared with earlier rows only and not with
      // itself; an overlapping pair is thus met once, at the later row.
      Judge(row, rows);
      rows.push_back(row);
    }
    // An empty list is an error but still returns true: the table was replaced, by one with no
    // rows, whereas a missing list leaves the old table in place.
    if (rows.empty()) {
      c_.Error("empty-table", *list, "the band table becomes empty: every band look-up on the phone yields no band");
    }
    return true;
  }

 private:
  // Rows that can never match, and rows that another row shadows.
  void Judge(const Row& row, const std::vector<Row>& earlier) {
    std::string band = "band " + std::to_string(row.band);
    // Such a range holds no number, so the overlap tests are pointless and the row is done. With
    // minDownlink "-1" and maxDownlink "100" the test is 4294967295 > 100, and the message adds
    // the hint about negative bounds.
    if (row.min > row.max) {
      c_.Warn("row-never-matches", *row.item,
              "the row of " + band + " never matches: minDownlink " + std::to_string(row.min) +
                  " is above maxDownlink " + std::to_string(row.max) +
                  (row.minText.find('-') != std::string::npos || row.maxText.find('-') != std::string::npos
                       ? " (a negative bound compares as a large unsigned number)"
                       : ""));
      return;
    }
    // A negative bound that still leaves min <= max reads as a large number
    // too: a negative maximum takes away the row's upper limit.
    for (const auto& [text, value, attr] : {std::tuple{row.minText, row.min, "minDownlink"},
                                            std::tuple{row.maxText, row.max, "maxDownlink"}}) {
      if (kvril::AtoiText(text.c_str()) >= 0) continue;
      c_.Warn("negative-bound", *row.item,
              "the row of " + band + ": " + attr + " " + text + " is read as " + std::to_string(value) +
                  " (a negative bound compares as a large unsigned number)");
    }
    for (const Row& other : earlier) {
      // Skips earlier rows that match nothing themselves and those wholly below or above this one.
      if (other.min > other.max || other.max < row.min || row.max < other.min) continue;
      std::string at = " of line " + std::to_string(other.item->GetLineNum());
      // Covers only a new row inside an earlier one of its band. A new row that encloses the
      // earlier one is reported as an overlap instead. The return leaves the remaining earlier
      // rows uncompared.
      if (other.band == row.band && other.min <= row.min && row.max <= other.max) {
        c_.Warn("redundant-row", *row.item,
                "the row of " + band + " adds nothing: it lies within the row" + at +
                    " of the same band, so look-ups in " + Range(row.min, row.max) + " return band " +
                    std::to_string(row.band) + " twice");
        return;
      }
      // The shared part runs from the higher minimum to the lower maximum: 100..200 and 150..300
      // share 150..200.
      uint32_t from = std::max(row.min, other.min);
      uint32_t to = std::min(row.max, other.max);
      c_.Warn("overlapping-row", *row.item,
              "the row of " + band + " overlaps the row" + at + " (band " + std::to_string(other.band) +
                  "): look-ups in " + Range(from, to) + " return both");
    }
  }

  Checker c_;
};

}  // namespace

// The file must have parsed, since its root element is dereferenced unchecked. The copy in the
// cloud tree exists only around the decode; the look-ups further down run after it is removed.
void CheckBand(const CheckedFile& file, const CheckContext& context, FileReport& report) {
  report.kind = "band";
  std::string target = context.cloudRoot + "/" + kvril::kBandInfoPath;
  WriteText(target, file.Text());
  BandApi api = BindBand(context.session.Lib());
  api.decode();
  std::remove(target.c_str());

  BandChecker checker(file, report);
  std::vector<Row> rows;
  // Without a list there is no table to compare with, so the report ends with the error from Walk.
  if (!checker.Walk(*file.Doc().FirstChildElement(), rows)) return;
  // The library's look-ups must agree with the checker's table at every
  // bound and just outside it.
  std::set<uint32_t> probes;
  // The answer of the checker's table can change only at a bound, so the bounds and their
  // neighbours are enough: 100..200 gives 99, 100, 101, 199, 200 and 201. At 0 or 4294967295 the
  // unsigned neighbour wraps round, which only adds one more valid probe.
  for (const Row& r : rows) {
    for (uint32_t a : {r.min, r.max}) {
      probes.insert(a);
      probes.insert(a - 1);
      probes.insert(a + 1);
    }
  }
  for (uint32_t arfcn : probes) {
    std::vector<int> held;
    api.byArfcn(arfcn, held);
    std::vector<int> expected = Lookup(rows, arfcn);
    if (held != expected) {
      // A mismatch concerns the two tables rather than a place in the file, hence line and column
      // 0.
      report.findings.push_back(Finding{Severity::kError, "library-mismatch", 0, 0,
                                        "the library answers ARFCN " + std::to_string(arfcn) + " with " +
                                            BandList(held) + ", the checker expects " + BandList(expected) +
                                            ": please report this"});
    }
  }
  Json table = Json::Array();
  report.lines.push_back("band table (" + std::to_string(rows.size()) + " rows, as the library's look-ups answer):");
  // Rows that never match are listed too, marked as such, so the listing has the same rows as the
  // table.
  for (const Row& r : rows) {
    report.lines.push_back(Format("  line %-4d band %-4d %10u .. %-10u%s", r.item->GetLineNum(), r.band, r.min, r.max,
                                  r.min > r.max ? "  never matches" : ""));
    table.Push(Json::Object()
                   .Set("line", r.item->GetLineNum())
                   .Set("band", r.band)
                   .Set("minDownlink", static_cast<long long>(r.min))
                   .Set("maxDownlink", static_cast<long long>(r.max))
                   .Set("matches", r.min <= r.max));
  }
  report.data.Set("table", table);
}

}  // namespace kvsim
