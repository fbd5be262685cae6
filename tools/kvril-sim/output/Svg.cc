/*
 * Draws a transcript as one SVG image: a header with a legend, then a panel per slot and RAT that
 * was measured in the time window, each followed by a level panel if asked for. PlotSvg fixes the
 * window, gathers the panels and adds up the height before it writes anything, because the root
 * element and the legend come first. Each panel then gets a Frame, which maps time and value to
 * pixels, and the drawing helpers append their elements to the same string. What is appended later
 * lies on top, so axes and thresholds come before the series.
 */
#include "Svg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "LogFigures.h"
#include "Metrics.h"
#include "Text.h"
#include "Trace.h"

namespace kvsim {
namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 64;
// The right margin holds the dBm figures and level numbers that Thresholds writes beside the plot.
constexpr double kRight = 84;
constexpr double kTitleHeight = 30;
constexpr double kHeadlineLine = 15;
constexpr double kLegendHeight = 30;
constexpr double kPanelTitle = 22;   // room for the panel title
constexpr double kMarkerStrip = 26;  // two rows of event labels above the data
constexpr double kPlotHeight = 180;
constexpr double kLevelPlotHeight = 90;
constexpr double kAxisBottom = 46;  // tick labels and the axis title
constexpr size_t kMaxDots = 1500;   // more points than this are drawn as lines only
// An estimate for the 10-pixel marker labels, as the width of a text is not known while the SVG is
// written.
constexpr double kLabelCharWidth = 5.6;
constexpr char kRawColour[] = "#8c8c8c";
constexpr char kShownColour[] = "#1f5fbf";
constexpr char kSuppressedColour[] = "#e07000";
constexpr char kThresholdColour[] = "#3a9a3a";
constexpr char kReferenceColour[] = "#c03030";
constexpr char kMarkerColour[] = "#9040a0";
constexpr long long kDayMs = 86400000;

// Titles, headlines and labels may hold characters that XML reserves; written raw, an "&" or "<"
// would make the image unreadable to a parser.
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

// Maps time (ms) and a value to the drawing area of one panel; the value
// axis runs from `low` (bottom) to `high`.
struct Frame {
  // SVG's y axis points down, so top is the smaller number.
  double top, bottom;  // pixels of the plot area
  // t1 has to be greater than t0, since X divides by their difference; PlotSvg keeps them at least
  // 1000 ms apart.
  long long t0, t1;    // time window
  double low, high;
  // The plot is 1000 - 64 - 84 = 852 pixels wide, so the middle of the window falls at 64 + 426 =
  // 490.
  double X(long long t) const {
    return kLeft + (kWidth - kLeft - kRight) * static_cast<double>(t - t0) / static_cast<double>(t1 - t0);
  }
  double Y(double v) const { return bottom - (bottom - top) * (v - low) / (high - low); }
  // Signal values are kept as positive numbers and negated for the axis: 98 stands for -98 dBm.
  double Dbm(int32_t value) const { return Y(-static_cast<double>(value)); }
};

// Integer division cuts towards zero, so negative values are rounded by hand: -101 gives -(110 /
// 10 * 10) = -110, while -100 stays -100.
int FloorTen(int dbm) { return dbm >= 0 ? dbm / 10 * 10 : -((-dbm + 9) / 10 * 10); }
int CeilTen(int dbm) { return -FloorTen(-dbm); }

// A tick step that gives at most 12 ticks over the span.
long long TimeStep(long long span) {
  for (long long step : {1000LL, 2000LL, 5000LL, 10000LL, 15000LL, 30000LL, 60000LL, 120000LL, 300000LL, 600000LL,
                         900000LL, 1800000LL, 3600000LL, 7200000LL, 10800000LL, 21600000LL, 43200000LL}) {
    // For a window of 60 s the steps of 1, 2 and 5 s give 60, 30 and 12, so 5 s is taken.
    if (span / step <= 12) return step;
  }
  return kDayMs;
}

struct TimeAxis {
  std::optional<long long> clockStartMs;
  long long step;
  bool hours;  // the span is long enough for h:mm
  std::string Label(long long t) const {
    if (clockStartMs) {
      // The second remainder brings times before the epoch's midnight into the day: -1000 ms
      // becomes 86399000, shown as 23:59:59.
      long long inDay = ((*clockStartMs + t) % kDayMs + kDayMs) % kDayMs;
      if (step < 60000) return Format("%02lld:%02lld:%02lld", inDay / 3600000, inDay / 60000 % 60, inDay / 1000 % 60);
      return Format("%02lld:%02lld", inDay / 3600000, inDay / 60000 % 60);
    }
    // A window of an hour or more gets steps of at least 5 minutes, so the label needs no seconds.
    if (hours) return Format("%lld:%02lld", t / 3600000, t / 60000 % 60);
    return Format("%lld s", t / 1000);
  }
  std::string Title() const {
    if (clockStartMs) return "time of day (as the log writes it; UTC where it gives a zone)";
    return hours ? "time since the start (h:mm)" : "time (s)";
  }
  // The first tick at or after t0: on the clock's grid for dates.
  long long First(long long t0) const {
    long long base = clockStartMs.value_or(0);
    long long at = base + t0;
    // Rounds up to a multiple of the step on either side of zero. With a start at 10:00:03 and a
    // step of 5 s the first tick is 10:00:05, returned as 2000 ms after the start. For negative
    // times the truncating division already rounds up: -7000 gives -5000.
    long long first = (at >= 0 ? (at + step - 1) / step : -((-at) / step)) * step;
    return first - base;
  }
};

// The thresholds of one slot and RAT with the time each applies until.
struct Span {
  long long from, to;
  // Points into the transcript, which must outlive the span.
  const std::vector<int>* values;
};

// Each set applies until the next one for the same slot and RAT, the last one until `end`. Sets at
// 0 and 60000 with an end of 90000 give 0 to 60000 and 60000 to 90000. This needs the sets in time
// order.
std::vector<Span> ThresholdSpans(const Transcript& transcript, int slot, int rat, long long end) {
  std::vector<Span> spans;
  for (const ThresholdSet& set : transcript.thresholds) {
    if (set.slot != slot || set.rat != rat) continue;
    if (!spans.empty()) spans.back().to = set.timeMs;
    spans.push_back(Span{set.timeMs, end, &set.values});
  }
  return spans;
}

// What the plot draws, so that the legend lists only that.
struct Drawn {
  bool suppressed;  // circles of reports not passed on
  bool thresholds;
};

void Header(std::string& svg, const std::string& title, const std::vector<std::string>& headline, const Drawn& drawn) {
  svg += Format("<text x=\"%.0f\" y=\"22\" font-size=\"16\" font-weight=\"bold\">%s</text>\n", kLeft,
                Escaped(title).c_str());
  double y = kTitleHeight;
  for (const std::string& line : headline) {
    y += kHeadlineLine;
    svg += Format("<text x=\"%.0f\" y=\"%.0f\" font-size=\"12\">%s</text>\n", kLeft, y - 3, Escaped(line).c_str());
  }
  double x = kLeft;
  // From here y is the baseline of the legend text, and the symbols are placed a few pixels above
  // it.
  y += kLegendHeight - 10;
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
  if (drawn.suppressed) {
    svg += Format("<circle cx=\"%.0f\" cy=\"%.0f\" r=\"3\" fill=\"none\" stroke=\"%s\" stroke-width=\"1.4\"/>\n",
                  x + 12, y - 4, kSuppressedColour);
    svg += Format("<text x=\"%.0f\" y=\"%.0f\">suppressed (needReport false)</text>\n", x + 24, y);
    // x moves on only for an entry that is drawn, so a missing one leaves no gap.
    x += 230;
  }
  if (drawn.thresholds) {
    svg += Format("<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" stroke-dasharray=\"5,3\"/>\n",
                  x, y - 4, x + 24, y - 4, kThresholdColour);
    svg += Format("<text x=\"%.0f\" y=\"%.0f\">level thresholds</text>\n", x + 30, y);
  }
}

// The frame, the value grid with its labels and title, and the time axis.
void Axes(std::string& svg, const Frame& f, const TimeAxis& axis, const std::string& valueTitle, double gridStep) {
  svg += Format("<rect x=\"%.0f\" y=\"%.1f\" width=\"%.0f\" height=\"%.1f\" fill=\"#fbfbfb\" stroke=\"#999\"/>\n",
                kLeft, f.top, kWidth - kLeft - kRight, f.bottom - f.top);
  // Starts at the first multiple of the step inside the axis: a low end of -0.3 with step 1 starts
  // at -0, which prints as "-0" unless reset. The small tolerance keeps the top line when repeated
  // adding overshoots by a rounding error.
  for (double v = std::ceil(f.low / gridStep) * gridStep; v <= f.high + 1e-9; v += gridStep) {
    if (std::fabs(v) < 1e-9) v = 0;  // no "-0" label
    double y = f.Y(v);
    svg += Format(
        "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#e4e4e4\"/>"
        "<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">%.0f</text>\n",
        kLeft, y, kWidth - kRight, y, kLeft - 6, y + 4, v);
  }
  double middle = (f.top + f.bottom) / 2;
  svg += Format("<text x=\"16\" y=\"%.1f\" transform=\"rotate(-90 16 %.1f)\" text-anchor=\"middle\">%s</text>\n",
                middle, middle, Escaped(valueTitle).c_str());
  for (long long t = axis.First(f.t0); t <= f.t1; t += axis.step) {
    double x = f.X(t);
    svg += Format(
        "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999\"/>"
        "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s</text>\n",
        x, f.bottom, x, f.bottom + 5, x, f.bottom + 18, axis.Label(t).c_str());
  }
  svg += Format("<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#555\">%s</text>\n",
                (kLeft + kWidth - kRight) / 2, f.bottom + 36, Escaped(axis.Title()).c_str());
}

void Thresholds(std::string& svg, const Frame& f, const std::vector<Span>& spans) {
  for (const Span& span : spans) {
    // Spans outside the window are dropped, and the others are cut to it below, so no line runs
    // into the margins.
    if (span.to < f.t0 || span.from > f.t1) continue;
    double x0 = f.X(std::max(span.from, f.t0));
    double x1 = f.X(std::min(span.to, f.t1));
    const std::vector<int>& t = *span.values;
    for (int value : t) {
      if (-value < f.low || -value > f.high) continue;
      svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-dasharray=\"5,3\"/>\n",
                    x0, f.Dbm(value), x1, f.Dbm(value), kThresholdColour);
    }
    // The margin has room for one set of labels, so only the last span is named there.
    if (&span != &spans.back()) continue;
    // In the margin: each boundary's dBm at its line, each level at the
    // middle of its band.
    for (int value : t) {
      if (-value < f.low || -value > f.high) continue;
      svg += Format("<text x=\"%.0f\" y=\"%.1f\" font-size=\"10\" fill=\"%s\">%d dBm</text>\n", kWidth - kRight + 4,
                    f.Dbm(value) + 3.5, kThresholdColour, -value);
    }
    // N thresholds make N + 1 levels, and the list runs from weak to strong. With 128, 118, 108,
    // 98 level 0 lies below -128 dBm, level 1 between -128 and -118, and level 4 above -98; the
    // outermost bands end at the edge of the axis.
    for (size_t level = 0; level <= t.size(); ++level) {
      double weak = level == 0 ? f.low : std::max(-static_cast<double>(t[level - 1]), f.low);
      double strong = level == t.size() ? f.high : std::min(-static_cast<double>(t[level]), f.high);
      // A band this thin has no room for its label. One wholly off the axis comes out negative
      // after the clipping and is dropped here too.
      if (strong - weak < 4) continue;
      svg += Format("<text x=\"%.0f\" y=\"%.1f\" font-size=\"10\" fill=\"#777\">lv %zu</text>\n", kWidth - kRight + 56,
                    f.Y((weak + strong) / 2) + 3.5, level);
    }
  }
}

// Event lines across the data; their labels in the strip above it, in two
// rows, a label moved to the other row where it would run into the one
// before.
void Markers(std::string& svg, const Frame& f, const std::vector<const Marker*>& markers) {
  // Where the last label of each row ends, in pixels; the start value lies far to the left, so the
  // first label takes the upper row.
  double rowEnd[2] = {-1e9, -1e9};
  for (const Marker* m : markers) {
    double x = f.X(m->timeMs);
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-dasharray=\"2,3\"/>\n", x,
                  f.top - kMarkerStrip + 2, x, f.bottom, kMarkerColour);
    // Takes the upper row if it is free, then the lower, and otherwise the one that ends first. A
    // label of 10 characters at x 100 fills the upper row to 100 + 3 + 62 = 165, so a marker at
    // 150 goes to the lower row. Markers have to come in time order for this.
    int row = rowEnd[0] <= x ? 0 : rowEnd[1] <= x ? 1 : (rowEnd[0] <= rowEnd[1] ? 0 : 1);
    double width = kLabelCharWidth * static_cast<double>(m->label.size()) + 6;
    rowEnd[row] = x + 3 + width;
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" fill=\"%s\">%s</text>\n", x + 3,
                  f.top - kMarkerStrip + 11 + 12 * row, kMarkerColour, Escaped(m->label).c_str());
  }
}

// Writes the points gathered so far and clears them, so that the caller's next point begins a new
// line. Calling this at a gap is what breaks a series; with no points it writes nothing.
void Polyline(std::string& svg, std::string& points, const char* colour, const char* extra) {
  if (!points.empty()) {
    svg += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"%s\"%s/>\n", points.c_str(), colour, extra);
  }
  points.clear();
}

void RsrpSeries(std::string& svg, const Frame& f, const std::vector<const Measurement*>& ms, int rat) {
  auto inside = [&](const Measurement* m) { return m->timeMs >= f.t0 && m->timeMs <= f.t1; };
  // Counts the slot's measurements in the window, with or without a value for this RAT. PlotSvg
  // counts the same way for the legend, and the two must stay alike.
  size_t count = static_cast<size_t>(std::count_if(ms.begin(), ms.end(), inside));
  bool dots = count <= kMaxDots;
  // Raw values: a line broken where the RAT has no measurement.
  std::string raw;
  std::string rawDots;
  for (const Measurement* m : ms) {
    if (!inside(m)) continue;
    if (m->raw[rat] == kAbsent) {
      Polyline(svg, raw, kRawColour, "");
      continue;
    }
    raw += Format("%.1f,%.1f ", f.X(m->timeMs), f.Dbm(m->raw[rat]));
    if (dots) rawDots += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"1.6\"/>", f.X(m->timeMs), f.Dbm(m->raw[rat]));
  }
  Polyline(svg, raw, kRawColour, "");
  svg += Format("<g fill=\"%s\">%s</g>\n", kRawColour, rawDots.c_str());

  // The value shown: the last one passed on, held until the next report,
  // also from before the window.
  std::string shown;
  std::string reports;
  std::string suppressed;
  int32_t held = kAbsent;
  bool started = false;
  long long lastInside = f.t0;
  for (const Measurement* m : ms) {
    bool passed = !m->smoothed || m->needReport;
    if (!inside(m)) {
      // Reports before the window are not drawn but decide which value is showing when it opens;
      // measurements after the window are ignored.
      if (m->timeMs < f.t0 && passed) held = m->reported[rat];
      continue;
    }
    double x = f.X(m->timeMs);
    lastInside = m->timeMs;
    // At the first measurement inside, the value carried over is drawn from the left edge, even if
    // that measurement itself was suppressed.
    if (!started && held != kAbsent) shown += Format("%.1f,%.1f ", f.X(f.t0), f.Dbm(held));
    started = true;
    if (!passed) {
      if (dots && m->reported[rat] != kAbsent) {
        suppressed += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\"/>", x, f.Dbm(m->reported[rat]));
      }
      continue;
    }
    // Runs level at the old value up to this time, and the point added below then makes the step.
    // With 100 held and 95 reported, the line goes along -100 dBm to x and there up to -95.
    if (held != kAbsent) shown += Format("%.1f,%.1f ", x, f.Dbm(held));
    held = m->reported[rat];
    // A report without a value ends the line here, and a new one starts at the next report that
    // has one.
    if (held == kAbsent) {
      Polyline(svg, shown, kShownColour, " stroke-width=\"2\"");
      continue;
    }
    shown += Format("%.1f,%.1f ", x, f.Dbm(held));
    if (dots) reports += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.8\"/>", x, f.Dbm(held));
  }
  // Holds the last value up to the last measurement in the window, not to the window's right edge.
  if (held != kAbsent && started) shown += Format("%.1f,%.1f ", f.X(lastInside), f.Dbm(held));
  Polyline(svg, shown, kShownColour, " stroke-width=\"2\"");
  svg += Format("<g fill=\"%s\">%s</g>\n", kShownColour, reports.c_str());
  svg += Format("<g fill=\"none\" stroke=\"%s\" stroke-width=\"1.4\">%s</g>\n", kSuppressedColour, suppressed.c_str());
}

// One level series as steps, broken where it has no level; drawn `offset`
// levels off so that equal levels of two series stay apart.
void LevelSteps(std::string& svg, const Frame& f, const std::vector<StreamPoint>& points,
                const std::vector<PointLevels>& levels, int series, double offset, const char* colour,
                const char* extra) {
  std::string line;
  int last = -1;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].timeMs < f.t0 || points[i].timeMs > f.t1) continue;
    // A negative series number picks the reference. `levels` is read by the same index as
    // `points`, so it needs an entry for each of them.
    int level = series < 0 ? levels[i].reference : levels[i].shown[series];
    double x = f.X(points[i].timeMs);
    if (level < 0) {
      Polyline(svg, line, colour, extra);
      // Forgets the level before the gap, so that the next one does not get a step leading from
      // it.
      last = -1;
      continue;
    }
    if (last >= 0) line += Format("%.1f,%.1f ", x, f.Y(last + offset));
    line += Format("%.1f,%.1f ", x, f.Y(level + offset));
    last = level;
  }
  Polyline(svg, line, colour, extra);
}

void LevelPanel(std::string& svg, const Frame& f, const TimeAxis& axis, const Transcript& transcript, int slot,
                int rat) {
  std::vector<StreamPoint> points = StreamOf(transcript, slot, rat);
  std::vector<int> thresholds = LevelThresholds(transcript, slot, rat);
  std::vector<PointLevels> levels = LevelsOf(points, thresholds);
  // Keeps the time window and the pixels and replaces the value axis. Four thresholds give levels
  // 0 to 4 and an axis from -0.3 to 4.3, which leaves room for the shifted lines at both ends.
  Frame g = f;
  g.low = -0.3;
  g.high = static_cast<double>(thresholds.size()) + 0.3;
  Axes(svg, g, axis, "level", 1);
  svg += Format(
      "<text x=\"%.0f\" y=\"%.1f\" font-size=\"12\">levels: <tspan fill=\"%s\">raw</tspan>, "
      "<tspan fill=\"%s\">reference (10-sample median)</tspan>, "
      "<tspan fill=\"%s\">shown by the library</tspan></text>\n",
      kLeft, g.top - 6, kRawColour, kReferenceColour, kShownColour);
  // Raw lies 0.12 of a level below and the reference as much above, a little over 2 pixels with
  // four thresholds. The library's line comes last, unshifted and on top.
  LevelSteps(svg, g, points, levels, kSeriesRaw, -0.12, kRawColour, "");
  LevelSteps(svg, g, points, levels, -1, 0.12, kReferenceColour, " stroke-width=\"1.5\" stroke-dasharray=\"6,3\"");
  LevelSteps(svg, g, points, levels, kSeriesLibrary, 0, kShownColour, " stroke-width=\"2\"");
}

}  // namespace

std::string PlotSvg(const Transcript& transcript, const std::string& title, const PlotOptions& options) {
  const char* ratNames[] = {"LTE RSRP", "NR SS-RSRP"};
  // Without measurements this window stays, no panel is made and the image is just the header.
  long long t0 = 0, t1 = 1000;
  if (!transcript.measurements.empty()) {
    t0 = std::max(transcript.measurements.front().timeMs, options.fromMs);
    t1 = std::min(transcript.measurements.back().timeMs, options.toMs);
    // An end that was asked for holds even past the last measurement: data to 40 s and an end of
    // 60 s give 60 s, while LLONG_MAX leaves it at 40 s.
    if (options.toMs != LLONG_MAX && options.toMs > t1) t1 = options.toMs;
    // Keeps the window from being empty or reversed, as with a start beyond the data.
    t1 = std::max(t1, t0 + 1000);
  }
  TimeAxis axis{options.clockStartMs, TimeStep(t1 - t0), t1 - t0 >= 3600000};
  struct Panel {
    int slot, rat;
    std::vector<const Measurement*> ms;
    std::vector<const Marker*> markers;
  };
  std::vector<Panel> panels;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      Panel panel{slot, rat, {}, {}};
      bool measured = false;
      for (const Measurement& m : transcript.measurements) {
        if (m.slot != slot) continue;
        // Takes measurements outside the window too, because RsrpSeries needs the earlier reports
        // to know the value held at its start.
        panel.ms.push_back(&m);
        measured = measured || (m.raw[rat] != kAbsent && m.timeMs >= t0 && m.timeMs <= t1);
      }
      for (const Marker& m : transcript.markers) {
        // A marker with slot -1 goes into the panels of both slots.
        if ((m.slot == -1 || m.slot == slot) && m.timeMs >= t0 && m.timeMs <= t1) panel.markers.push_back(&m);
      }
      if (measured) panels.push_back(panel);
    }
  }
  double headerHeight = kTitleHeight + kHeadlineLine * static_cast<double>(options.headline.size()) + kLegendHeight;
  // Has to add up the same parts by which the drawing loop moves `top`, or the last panel is cut
  // off or followed by blank space.
  double height = headerHeight;
  for (const Panel& panel : panels) {
    height += kPanelTitle + (panel.markers.empty() ? 0 : kMarkerStrip) + kPlotHeight + kAxisBottom;
    if (options.levels) height += kPanelTitle + kLevelPlotHeight + kAxisBottom;
  }
  std::string svg = Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"12\">\n",
      kWidth, height, kWidth, height);
  svg += Format("<rect width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", kWidth, height);
  Drawn drawn{false, false};
  for (const Panel& panel : panels) {
    auto inside = [&](const Measurement* m) { return m->timeMs >= t0 && m->timeMs <= t1; };
    bool dots = static_cast<size_t>(std::count_if(panel.ms.begin(), panel.ms.end(), inside)) <= kMaxDots;
    for (const Measurement* m : panel.ms) {
      // The same conditions under which RsrpSeries draws a suppressed circle, so that the legend
      // does not name a symbol the plot lacks.
      bool suppressed = m->smoothed && !m->needReport && m->reported[panel.rat] != kAbsent;
      drawn.suppressed = drawn.suppressed || (dots && inside(m) && suppressed);
    }
    drawn.thresholds = drawn.thresholds || !ThresholdSpans(transcript, panel.slot, panel.rat, t1).empty();
  }
  Header(svg, title, options.headline, drawn);
  double top = headerHeight;
  for (const Panel& panel : panels) {
    std::vector<Span> spans = ThresholdSpans(transcript, panel.slot, panel.rat, t1);
    // Both get a real value below, as a panel exists only if it has a raw value inside the window.
    int low = INT_MAX, high = INT_MIN;
    auto widen = [&](int32_t value) {
      if (value == kAbsent) return;
      low = std::min(low, -value);
      high = std::max(high, -value);
    };
    for (const Measurement* m : panel.ms) {
      if (m->timeMs < t0 || m->timeMs > t1) continue;
      widen(m->raw[panel.rat]);
      widen(m->reported[panel.rat]);
    }
    for (const Span& span : spans) {
      for (int value : *span.values) widen(value);
    }
    double plotTop = top + kPanelTitle + (panel.markers.empty() ? 0 : kMarkerStrip);
    // Leaves at least 3 dB at either end and rounds outwards to tens: values from -118 to -78 give
    // an axis from -130 to -70. The two ends therefore differ even for a single value, which Y
    // needs for its division.
    Frame f{plotTop,
            plotTop + kPlotHeight,
            t0,
            t1,
            static_cast<double>(FloorTen(low - 3)),
            static_cast<double>(CeilTen(high + 3))};
    svg += Format("<text x=\"%.0f\" y=\"%.1f\" font-size=\"13\" font-weight=\"bold\">slot %d %s</text>\n", kLeft,
                  top + kPanelTitle - 8, panel.slot, ratNames[panel.rat]);
    Axes(svg, f, axis, "RSRP (dBm)", 10);
    Thresholds(svg, f, spans);
    Markers(svg, f, panel.markers);
    RsrpSeries(svg, f, panel.ms, panel.rat);
    top = f.bottom + kAxisBottom;
    if (options.levels) {
      double levelTop = top + kPanelTitle;
      // The value range 0 to 1 is a filler; LevelPanel sets its own from the number of thresholds.
      Frame g{levelTop, levelTop + kLevelPlotHeight, t0, t1, 0, 1};
      LevelPanel(svg, g, axis, transcript, panel.slot, panel.rat);
      top = g.bottom + kAxisBottom;
    }
  }
  return svg + "</svg>\n";
}

}  // namespace kvsim
