/*
 * Draws a replay as one SVG text: a legend, then a panel for each slot and RAT with a raw
 * measurement, stacked downwards over the same time range. PlotSvg() picks the panels, finds a dBm
 * range for each and builds a Frame, which turns time and RSRP into pixels for the drawing
 * functions. These append to one string, and SVG paints in document order, so the call order
 * decides what lies on top. RSRP is held as a positive magnitude, 100 for -100 dBm.
 */
#include "Svg.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Text.h"
#include "Trace.h"

namespace kvsim {
namespace {

// The plot area is what the margins leave: 1000 - 64 - 56 = 880 pixels across and 240 - 26 - 34 =
// 180 pixels down in a panel.
constexpr double kWidth = 1000;
constexpr double kLeft = 64;
constexpr double kRight = 56;
constexpr double kLegendHeight = 58;
constexpr double kPanelHeight = 240;
constexpr double kPanelTop = 26;     // room for the panel title
constexpr double kPanelBottom = 34;  // room for the time axis
constexpr char kRawColour[] = "#8c8c8c";
constexpr char kShownColour[] = "#1f5fbf";
constexpr char kSuppressedColour[] = "#e07000";
constexpr char kThresholdColour[] = "#3a9a3a";
constexpr char kMarkerColour[] = "#9040a0";

// Replaces the characters that could end text or an attribute value. It makes one pass over the
// input, so an ampersand it writes is not escaped again: R&D becomes R&amp;D.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Maps time (ms) and RSRP (dBm) to the drawing area of one panel.
struct Frame {
  double top, bottom;   // pixels of the plot area
  long long t0, t1;     // time range
  int dbmLow, dbmHigh;  // RSRP range, multiples of 10
  // Needs t1 > t0, which PlotSvg() ensures; t0 lands at 64 and t1 at 944.
  double X(long long t) const {
    return kLeft + (kWidth - kLeft - kRight) * static_cast<double>(t - t0) / static_cast<double>(t1 - t0);
  }
  // Pixels grow downwards, so the height is taken off the bottom. With a plot area from 84 to 264
  // and a range of -120 to -80 dBm, value 100 is halfway, at 174.
  double Y(int32_t value) const {
    double dbm = -static_cast<double>(value);
    return bottom - (bottom - top) * (dbm - dbmLow) / (dbmHigh - dbmLow);
  }
};

// Integer division rounds towards zero, so a negative value is rounded up in magnitude: -83 gives
// (83 + 9) / 10 * 10 = 90 and thus -90, while -80 stays -80.
int FloorTen(int dbm) { return dbm >= 0 ? dbm / 10 * 10 : -((-dbm + 9) / 10 * 10); }
int CeilTen(int dbm) { return -FloorTen(-dbm); }

// Takes the smallest step that fits at most 12 whole times into the span: 60000 ms passes over
// 1000 and 2000 and takes 5000.
long long TimeStep(long long span) {
  for (long long step : {1000LL, 2000LL, 5000LL, 10000LL, 15000LL, 30000LL, 60000LL, 120000LL, 300000LL, 600000LL}) {
    if (span / step <= 12) return step;
  }
  return 1200000;
}

// The thresholds of one slot and RAT with the time each applies until.
struct Span {
  long long from, to;
  const std::vector<int>* values;
};

std::vector<Span> ThresholdSpans(const Replay& replay, int slot, int rat, long long end) {
  std::vector<Span> spans;
  for (const ThresholdSet& set : replay.thresholds) {
    if (set.slot != slot || set.rat != rat) continue;
    // A new set ends the one before it, so the sets must come in time order. Sets at 0 and 5000
    // with an end of 9000 give the spans 0 to 5000 and 5000 to 9000.
    if (!spans.empty()) spans.back().to = set.timeMs;
    spans.push_back(Span{set.timeMs, end, &set.values});
  }
  return spans;
}

void Legend(std::string& svg, const std::string& title) {
  svg += Format("<text x=\"%.0f\" y=\"22\" font-size=\"16\" font-weight=\"bold\">%s</text>\n", kLeft,
                Escaped(title).c_str());
  double x = kLeft;
  double y = 44;
  svg += Format(
      "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" stroke-width=\"1\"/>"
      "<circle cx=\"%.0f\" cy=\"%.0f\" r=\"1.6\" fill=\"%s\"/>\n",
      x, y - 4, x + 24, y - 4, kRawColour, x + 12, y - 4, kRawColour);
  svg += Format("<text x=\"%.0f\" y=\"%.0f\">raw from the modem</text>\n", x + 30, y);
  x += 170;
  svg += Format(
      "<polyline points=\"%.0f,%.0f %.0f,%.0f %.0f,%.0f\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"/>"
      "<circle cx=\"%.0f\" cy=\"%.0f\" r=\"2.8\" fill=\"%s\"/>\n",
      x, y - 1, x + 12, y - 1, x + 12, y - 8, kShownColour, x + 12, y - 8, kShownColour);
  svg += Format("<text x=\"%.0f\" y=\"%.0f\">reported (dot) and shown until the next report</text>\n", x + 30, y);
  x += 330;
  svg += Format("<circle cx=\"%.0f\" cy=\"%.0f\" r=\"3\" fill=\"none\" stroke=\"%s\" stroke-width=\"1.4\"/>\n", x + 12,
                y - 4, kSuppressedColour);
  svg += Format("<text x=\"%.0f\" y=\"%.0f\">suppressed (needReport false)</text>\n", x + 24, y);
  x += 230;
  svg += Format("<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" stroke-dasharray=\"5,3\"/>\n", x,
                y - 4, x + 24, y - 4, kThresholdColour);
  svg += Format("<text x=\"%.0f\" y=\"%.0f\">level thresholds</text>\n", x + 30, y);
}

void Axes(std::string& svg, const Frame& f, const std::string& title) {
  svg += Format("<text x=\"%.0f\" y=\"%.1f\" font-size=\"13\" font-weight=\"bold\">%s</text>\n", kLeft, f.top - 8,
                Escaped(title).c_str());
  svg += Format("<rect x=\"%.0f\" y=\"%.1f\" width=\"%.0f\" height=\"%.1f\" fill=\"#fbfbfb\" stroke=\"#999\"/>\n",
                kLeft, f.top, kWidth - kLeft - kRight, f.bottom - f.top);
  for (int dbm = f.dbmLow; dbm <= f.dbmHigh; dbm += 10) {
    double y = f.Y(-dbm);
    svg += Format(
        "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#e4e4e4\"/>"
        "<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">%d</text>\n",
        kLeft, y, kWidth - kRight, y, kLeft - 6, y + 4, dbm);
  }
  svg += Format("<text x=\"14\" y=\"%.1f\" transform=\"rotate(-90 14 %.1f)\" text-anchor=\"middle\">dBm</text>\n",
                (f.top + f.bottom) / 2, (f.top + f.bottom) / 2);
  long long step = TimeStep(f.t1 - f.t0);
  // The first tick is the first multiple of the step at or after t0: 1500 with a step of 1000
  // starts at 2000.
  for (long long t = (f.t0 + step - 1) / step * step; t <= f.t1; t += step) {
    double x = f.X(t);
    svg += Format(
        "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999\"/>"
        "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%lld s</text>\n",
        x, f.bottom, x, f.bottom + 5, x, f.bottom + 18, t / 1000);
  }
}

void Thresholds(std::string& svg, const Frame& f, const std::vector<Span>& spans) {
  for (const Span& span : spans) {
    double x0 = f.X(span.from);
    double x1 = f.X(span.to);
    const std::vector<int>& t = *span.values;
    for (int value : t) {
      if (-value < f.dbmLow || -value > f.dbmHigh) continue;
      svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-dasharray=\"5,3\"/>\n",
                    x0, f.Y(value), x1, f.Y(value), kThresholdColour);
    }
    // The labels share one margin, so just the last set gets them. Comparing addresses works
    // because span is a reference into the vector.
    if (&span != &spans.back()) continue;
    // Level labels in the margin, each at the middle of its band.
    for (size_t level = 0; level <= t.size(); ++level) {
      // Lists run from weak to strong. With 128, 118, 108, 98 and a range of -140 to -80, level 0
      // lies between 140 and 128 and is labelled at -134 dBm; level 4 lies between 98 and 80.
      double weak = level == 0 ? -f.dbmLow : t[level - 1];
      double strong = level == t.size() ? -f.dbmHigh : t[level];
      weak = std::min(weak, -static_cast<double>(f.dbmLow));
      strong = std::max(strong, -static_cast<double>(f.dbmHigh));
      if (strong >= weak) continue;
      // Repeats the formula of Y() in double, since the middle of a band can be a half, which an
      // int32_t argument would drop.
      double y = f.bottom - (f.bottom - f.top) * (-(weak + strong) / 2 - f.dbmLow) / (f.dbmHigh - f.dbmLow);
      svg += Format("<text x=\"%.0f\" y=\"%.1f\" fill=\"%s\">lv %zu</text>\n", kWidth - kRight + 6, y + 4,
                    kThresholdColour, level);
    }
  }
}

void Markers(std::string& svg, const Frame& f, const std::vector<Marker>& markers, int slot) {
  for (const Marker& m : markers) {
    if (m.slot != -1 && m.slot != slot) continue;
    double x = f.X(m.timeMs);
    svg += Format(
        "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-dasharray=\"2,3\"/>"
        "<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" fill=\"%s\" transform=\"rotate(-90 %.1f %.1f)\" "
        "text-anchor=\"end\">%s</text>\n",
        x, f.top, x, f.bottom, kMarkerColour, x + 3, f.top + 4, kMarkerColour, x + 3, f.top + 4,
        Escaped(m.label).c_str());
  }
}

void Series(std::string& svg, const Frame& f, const std::vector<const Measurement*>& ms, int rat) {
  // Raw values: a line broken where the RAT has no measurement.
  std::string raw;
  std::string dots;
  for (const Measurement* m : ms) {
    // A gap ends the current polyline; joining across it would suggest values that were not
    // measured.
    if (m->raw[rat] == kAbsent) {
      if (!raw.empty())
        svg += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"%s\"/>\n", raw.c_str(), kRawColour);
      raw.clear();
      continue;
    }
    raw += Format("%.1f,%.1f ", f.X(m->timeMs), f.Y(m->raw[rat]));
    dots += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"1.6\"/>", f.X(m->timeMs), f.Y(m->raw[rat]));
  }
  if (!raw.empty()) svg += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"%s\"/>\n", raw.c_str(), kRawColour);
  svg += Format("<g fill=\"%s\">%s</g>\n", kRawColour, dots.c_str());

  // The value shown: the last one passed on, held until the next report.
  std::string shown;
  std::string reports;
  std::string suppressed;
  int32_t held = kAbsent;
  auto flush = [&]() {
    if (!shown.empty()) {
      svg += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"/>\n", shown.c_str(),
                    kShownColour);
    }
    shown.clear();
  };
  for (const Measurement* m : ms) {
    double x = f.X(m->timeMs);
    // A measurement that was not smoothed counts as passed on, whatever needReport says.
    bool passed = !m->smoothed || m->needReport;
    if (!passed) {
      // A suppressed value gets its ring but leaves held alone, so the shown line runs on flat.
      if (m->reported[rat] != kAbsent) {
        suppressed += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\"/>", x, f.Y(m->reported[rat]));
      }
      continue;
    }
    // Carries the old value up to this moment before the new one is added, which draws a step
    // rather than a slope: 100 at x 70, then 95 at x 80, gives 100 at 70, 100 at 80 and 95 at 80.
    if (held != kAbsent) shown += Format("%.1f,%.1f ", x, f.Y(held));
    held = m->reported[rat];
    if (held == kAbsent) {
      flush();
      continue;
    }
    shown += Format("%.1f,%.1f ", x, f.Y(held));
    reports += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.8\"/>", x, f.Y(held));
  }
  // Runs the last value on to the final measurement, even when that one was suppressed.
  if (held != kAbsent && !ms.empty()) shown += Format("%.1f,%.1f ", f.X(ms.back()->timeMs), f.Y(held));
  flush();
  svg += Format("<g fill=\"%s\">%s</g>\n", kShownColour, reports.c_str());
  svg += Format("<g fill=\"none\" stroke=\"%s\" stroke-width=\"1.4\">%s</g>\n", kSuppressedColour, suppressed.c_str());
}

}  // namespace

std::string PlotSvg(const Replay& replay, const std::string& title) {
  const char* ratNames[] = {"LTE RSRP", "NR SS-RSRP"};
  long long t0 = 0, t1 = 1000;
  if (!replay.measurements.empty()) {
    t0 = replay.measurements.front().timeMs;
    // Measurements are taken to be in time order. The range is at least one second, as a single
    // measurement would otherwise make X() divide by zero.
    t1 = std::max(replay.measurements.back().timeMs, t0 + 1000);
  }
  struct Panel {
    int slot, rat;
    std::vector<const Measurement*> ms;
  };
  std::vector<Panel> panels;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      Panel panel{slot, rat, {}};
      bool measured = false;
      for (const Measurement& m : replay.measurements) {
        if (m.slot != slot) continue;
        // Kept even without a value for this RAT, so that Series() sees the gaps.
        panel.ms.push_back(&m);
        measured = measured || m.raw[rat] != kAbsent;
      }
      if (measured) panels.push_back(panel);
    }
  }
  // Room for one panel is kept even when there is none, giving 58 + 240 = 298 pixels; two panels
  // give 538.
  double height = kLegendHeight + kPanelHeight * static_cast<double>(std::max<size_t>(panels.size(), 1));
  std::string svg = Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"12\">\n",
      kWidth, height, kWidth, height);
  svg += Format("<rect width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", kWidth, height);
  Legend(svg, title);
  double top = kLegendHeight;
  for (const Panel& panel : panels) {
    std::vector<Span> spans = ThresholdSpans(replay, panel.slot, panel.rat, t1);
    int low = INT_MAX, high = INT_MIN;
    auto widen = [&](int32_t value) {
      if (value == kAbsent) return;
      low = std::min(low, -value);
      high = std::max(high, -value);
    };
    for (const Measurement* m : panel.ms) {
      widen(m->raw[panel.rat]);
      widen(m->reported[panel.rat]);
    }
    for (const Span& span : spans) {
      for (int value : *span.values) widen(value);
    }
    // The margin of 3 dB keeps values inside the plot and the range from being empty: -112 to -83
    // widens to -115 to -80 and rounds to -120 to -80, and a lone -100 gives -110 to -90.
    Frame f{top + kPanelTop, top + kPanelHeight - kPanelBottom, t0, t1, FloorTen(low - 3), CeilTen(high + 3)};
    // Axes() fills the background and has to come first; Series() comes last so that nothing
    // covers the data.
    Axes(svg, f, "slot " + std::to_string(panel.slot) + " " + ratNames[panel.rat]);
    Thresholds(svg, f, spans);
    Markers(svg, f, replay.markers, panel.slot);
    Series(svg, f, panel.ms, panel.rat);
    top += kPanelHeight;
  }
  return svg + "</svg>\n";
}

}  // namespace kvsim
