#include "ShardFile.h"

#include <cmath>
#include <fstream>

#include "Error.h"
#include "FigureTable.h"
#include "JsonText.h"
#include "Text.h"

namespace kvsim {
namespace {

constexpr char kShardKey[] = ", \"shard\": ";

std::string Exact(double value) { return std::isnan(value) ? "null" : Format("%.17g", value); }

std::string Strings(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + JsonString(item);
  return "[" + out + "]";
}

std::string Ints(const std::vector<int>& items) {
  std::string out;
  for (int item : items) out += (out.empty() ? "" : ", ") + std::to_string(item);
  return "[" + out + "]";
}

const std::vector<JsonValue>& Items(const JsonValue& v, size_t size, const std::string& where) {
  if (v.kind != JsonValue::Kind::kArray || (size != 0 && v.items.size() != size))
    throw ToolError(where + ": not a tune shard line");
  return v.items;
}

double Number(const JsonValue& v, const std::string& where) {
  if (v.kind == JsonValue::Kind::kNull) return NAN;
  if (v.kind != JsonValue::Kind::kNumber) throw ToolError(where + ": not a tune shard line");
  return v.number;
}

std::vector<std::string> StringList(const JsonValue& v, const std::string& where) {
  std::vector<std::string> out;
  for (const JsonValue& item : Items(v, 0, where)) out.push_back(item.text);
  return out;
}

Outcome OutcomeOf(const JsonValue& line, const std::string& where) {
  Outcome o{};
  o.enabled = line.At("enabled", where).flag;
  const std::vector<JsonValue>& setting = Items(line.At("setting", where), kTunedCount, where);
  for (int k = 0; k < kTunedCount; ++k) o.setting[k] = static_cast<int>(Number(setting[k], where));
  const std::vector<JsonValue>& sets = Items(line.At("figures", where), 2, where);
  for (int set = 0; set < 2; ++set) {
    const std::vector<JsonValue>& series = Items(sets[set], kSeriesCount, where);
    for (int s = 0; s < kSeriesCount; ++s) {
      const std::vector<JsonValue>& figures = Items(series[s], kFigureCount, where);
      for (int f = 0; f < kFigureCount; ++f) o.figures[set][s][f] = Number(figures[f], where);
    }
  }
  const std::vector<JsonValue>& drops = Items(line.At("drops", where), 2, where);
  for (int set = 0; set < 2; ++set) o.drops[set] = Number(drops[set], where);
  return o;
}

uint64_t Count(const JsonValue& v, const std::string& where) {
  double n = Number(v, where);
  if (!(n >= 0) || n != std::floor(n)) throw ToolError(where + ": not a tune shard line");
  return static_cast<uint64_t>(n);
}

}  // namespace

Shard ParseShard(const std::string& text) {
  size_t slash = text.find('/');
  std::string where = "--shard " + text;
  try {
    if (slash == std::string::npos) throw ToolError(where + ": expected I/N, as 2/8");
    Shard s{static_cast<uint64_t>(ParseInt(text.substr(0, slash), 1, 1000000, "shard", where)),
            static_cast<uint64_t>(ParseInt(text.substr(slash + 1), 1, 1000000, "shard count", where))};
    if (s.index > s.count) throw ToolError(where + ": shard " + std::to_string(s.index) + " of " +
                                           std::to_string(s.count) + " does not exist (I runs from 1 to N)");
    return s;
  } catch (const ToolError& e) {
    throw UsageError(e.what());
  }
}

bool ShardCandidates::Next(uint64_t* candidate) {
  if (next_ > end_) return false;
  *candidate = next_;
  next_ = end_ - next_ < step_ ? end_ + 1 : next_ + step_;
  return true;
}

uint64_t ShardCandidates::Size(const Shard& shard, uint64_t candidates) {
  return candidates < shard.index ? 0 : (candidates - shard.index) / shard.count + 1;
}

std::string ShardHead(const RunInfo& run, const Shard& shard) {
  std::string grid;
  for (const std::vector<int>& values : run.grid) grid += (grid.empty() ? "" : ", ") + Ints(values);
  return "{\"tune_run\": {\"candidates\": " + std::to_string(run.candidates) + ", \"grid\": [" + grid +
         "], \"rat\": " + JsonString(run.rat) + ", \"logs\": " + Strings(run.logs) +
         ", \"holdout\": " + Strings(run.holdout) + ", \"notes\": " + Strings(run.notes) + "}" + kShardKey + "\"" +
         std::to_string(shard.index) + "/" + std::to_string(shard.count) + "\"}\n";
}

std::string OutcomeLine(uint64_t candidate, const Outcome& o) {
  std::string sets;
  for (int set = 0; set < 2; ++set) {
    std::string series;
    for (int s = 0; s < kSeriesCount; ++s) {
      std::string figures;
      for (int f = 0; f < kFigureCount; ++f) figures += (f == 0 ? "" : ", ") + Exact(o.figures[set][s][f]);
      series += (s == 0 ? "[" : ", [") + figures + "]";
    }
    sets += (set == 0 ? "[" : ", [") + series + "]";
  }
  return "{\"candidate\": " + std::to_string(candidate) + ", \"enabled\": " + (o.enabled ? "true" : "false") +
         ", \"setting\": " + Ints(std::vector<int>(o.setting.begin(), o.setting.end())) + ", \"figures\": [" + sets +
         "], \"drops\": [" + Exact(o.drops[0]) + ", " + Exact(o.drops[1]) + "]}\n";
}

std::string ShardEnd(uint64_t count) { return "{\"shard_done\": " + std::to_string(count) + "}\n"; }

ShardSet::ShardSet(const std::vector<std::string>& files) : files_(files) {
  std::string runText, currentText;
  std::vector<bool> seen;
  for (const std::string& file : files_) {
    std::ifstream in(file);
    if (!in) throw ToolError(file + ": cannot open");
    std::string head, current;
    std::getline(in, head);
    std::getline(in, current);
    size_t cut = head.rfind(kShardKey);
    if (head.rfind("{\"tune_run\": ", 0) != 0 || cut == std::string::npos)
      throw ToolError(file + ":1: not a shard of tune (made by tune --shard I/N)");
    JsonValue h = ParseJson(head, At(file, 1));
    Shard shard = ParseShard(h.At("shard", At(file, 1)).text);
    if (runText.empty()) {
      runText = head.substr(0, cut);
      currentText = current;
      const JsonValue& run = h.At("tune_run", At(file, 1));
      run_.candidates = Count(run.At("candidates", At(file, 1)), At(file, 1));
      for (const JsonValue& key : Items(run.At("grid", At(file, 1)), kTunedCount, At(file, 1))) {
        std::vector<int> values;
        for (const JsonValue& v : Items(key, 0, At(file, 1))) values.push_back(static_cast<int>(Number(v, file)));
        run_.grid.push_back(values);
      }
      run_.rat = run.At("rat", At(file, 1)).text;
      run_.logs = StringList(run.At("logs", At(file, 1)), At(file, 1));
      run_.holdout = StringList(run.At("holdout", At(file, 1)), At(file, 1));
      run_.notes = StringList(run.At("notes", At(file, 1)), At(file, 1));
      JsonValue c = ParseJson(current, At(file, 2));
      if (Count(c.At("candidate", At(file, 2)), At(file, 2)) != 0)
        throw ToolError(At(file, 2) + ": not the current settings' outcome");
      current_ = OutcomeOf(c, At(file, 2));
      seen.assign(shard.count, false);
    } else if (head.substr(0, cut) != runText || current != currentText) {
      throw ToolError(file + ": a shard of another run than " + files_.front() +
                      " (other logs, grid or options)");
    }
    if (shard.count != seen.size())
      throw ToolError(file + ": shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count) + ", but " +
                      files_.front() + " is one of " + std::to_string(seen.size()));
    if (seen[shard.index - 1]) throw ToolError(file + ": shard " + std::to_string(shard.index) + " is given twice");
    seen[shard.index - 1] = true;
    shards_.push_back(shard);
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    if (!seen[i]) throw ToolError("shard " + std::to_string(i + 1) + "/" + std::to_string(seen.size()) + " is missing");
  }
}

void ShardSet::Outcomes(const std::function<void(uint64_t, const Outcome&)>& each) const {
  for (size_t i = 0; i < files_.size(); ++i) {
    const std::string& file = files_[i];
    const Shard& shard = shards_[i];
    uint64_t expected = ShardCandidates::Size(shard, run_.candidates);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    uint64_t count = 0;
    bool whole = false;
    for (int n = 3; !whole && std::getline(in, line); ++n) {
      JsonValue v = ParseJson(line, At(file, n));
      if (v.kind == JsonValue::Kind::kObject && !v.members.empty() && v.members[0].first == "shard_done") {
        whole = Count(v.members[0].second, At(file, n)) == count;
        if (!whole) throw ToolError(At(file, n) + ": the shard says " + std::to_string(v.members[0].second.number) +
                                    " outcomes, but holds " + std::to_string(count));
        continue;
      }
      uint64_t candidate = Count(v.At("candidate", At(file, n)), At(file, n));
      if (candidate < shard.index || candidate > run_.candidates || (candidate - shard.index) % shard.count != 0)
        throw ToolError(At(file, n) + ": candidate " + std::to_string(candidate) + " is not one of this shard's");
      each(candidate, OutcomeOf(v, At(file, n)));
      ++count;
    }
    if (!whole || count != expected)
      throw ToolError(file + ": cut short: " + std::to_string(count) + " of the shard's " + std::to_string(expected) +
                      " outcomes (did its run finish?)");
  }
}

}  // namespace kvsim
