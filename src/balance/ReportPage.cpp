/*
 * Turns the balance figures, handed in as JSON, into one self-contained HTML page with inline SVG
 * charts and styles, built by appending to a string. ReportPage walks the JSON section by section,
 * converts numbers into optional values, and passes them to LineChart or BarChart; Figure then
 * wraps the drawing with its caption. A JSON value that is not a number becomes an empty optional,
 * drawn as a gap and written as a dash in the tables. The order of the JSON's bot list runs
 * through the page: it sets table rows, series positions and so the colours. The helpers share no
 * changing state, so a section can be moved or dropped without touching the others.
 */
#include "balance/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace balance {

namespace {

using nlohmann::ordered_json;

// Makes text fit for element content and double-quoted attributes. It works in one pass over the
// input, so the ampersand of an entity just written is not escaped again. Multi-byte UTF-8 such as
// × or – passes through unchanged, since its bytes never equal the four ASCII characters tested.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Picks the colour by position, not by name, so a bot keeps its colour across charts only while it
// keeps its index. There are six colours and the index wraps: a seventh series gets the first
// colour again.
const char* Colour(std::size_t i) {
    static const char* colours[] = {"#1f6fb4", "#d0452a", "#7a7a7a", "#2a9d4a", "#9b59b6", "#c49a00"};
    return colours[i % (sizeof colours / sizeof *colours)];
}

// One line of a chart. values[i] belongs to x label i; an empty value means nothing was measured
// there and must stay in place, or the later points would slide to the wrong label.
struct Series {
    std::string name;
    std::vector<std::optional<double>> values;
};

// Keeps one entry per JSON element, with null or another non-number as an empty optional, so that
// index i still means band i for the caller.
std::vector<std::optional<double>> Values(const ordered_json& array) {
    std::vector<std::optional<double>> v;
    for (const auto& x : array) v.push_back(x.is_number() ? std::optional<double>(x.get<double>()) : std::nullopt);
    return v;
}

// A round step for an axis reaching `span`.
double NiceStep(double span) {
    // Aims at about five steps: the span is divided by five and rounded up to 1, 2, 2.5, 5 or 10
    // times a power of ten. A span of 37 gives raw 7.4 and p 1, so the step is 10; a span of 100
    // gives raw 20 and p 10, so the step is 20. The floor of 1e-9 keeps the logarithm finite and
    // the step above zero for an empty span.
    const double raw = span / 5;
    const double p = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * p) return m * p;
    // Mathematically raw is never above 10 p; this catches the case where rounding in log10 or pow
    // leaves it a hair over.
    return 10 * p;
}

// Whole values print without decimals and others with one: 12 gives "12", 12.34 gives "12.3". The
// tolerance absorbs the tiny errors that axis values pick up by repeated adding, so such a value
// still prints as a whole number.
std::string Number(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) return fmt::format("{}", static_cast<long long>(std::llround(v)));
    return fmt::format("{:.1f}", v);
}

// Lines over labelled x positions, one per series, with a legend. `fixedMin`/`fixedMax` pin the
// axis (a rate runs 0 to 100); otherwise it follows the values and always shows 0.
std::string LineChart(const std::string& title, const std::string& yUnit, const std::vector<std::string>& xs,
                      const std::vector<Series>& series, std::optional<double> fixedMin = std::nullopt,
                      std::optional<double> fixedMax = std::nullopt, std::optional<double> mark = std::nullopt,
                      const std::string& markLabel = "", std::optional<std::pair<double, double>> zone = std::nullopt,
                      const std::string& zoneLabel = "", const std::string& xUnit = "") {
    // The right margin is wide because the legend and the labels of the mark and the zone stand
    // there, outside the plot. What is left for the plot is 454 by 220 units.
    const double W = 640, H = 300, left = 56, right = 130, top = 34, bottom = 46;
    // Starting from 0 and 1 keeps zero on an axis that follows its values, and gives a chart with
    // no values at all a usable range.
    double lo = 0, hi = 1;
    for (const Series& s : series)
        for (const auto& v : s.values)
            if (v) {
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            }
    // The mark and the zone can stretch the axis upwards so that they are visible even when the
    // values stay below them. The zone gets a tenth more, so its upper edge is not the top of the
    // plot: a zone up to 20 asks for 22, which rounds to an axis end of 25.
    if (mark) hi = std::max(hi, *mark);
    if (zone) hi = std::max(hi, zone->second * 1.1);
    // Applied after the values, mark and zone, so a pinned end wins over them.
    if (fixedMin) lo = *fixedMin;
    if (fixedMax) hi = *fixedMax;
    const double step = NiceStep(hi - lo);
    // Both ends move outwards to multiples of the step, so grid lines fall on round numbers and 0
    // is one of them when it is in range. Values from -3 to 12 span 15, giving a step of 5 and an
    // axis from -5 to 15.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // Y divides by hi - lo, so the range must not be empty.
    if (hi <= lo) hi = lo + step;
    const double plotW = W - left - right, plotH = H - top - bottom;
    // Spreads the positions evenly by index, with the first on the left edge and the last on the
    // right: three labels land at 56, 283 and 510. A single label goes in the middle, which also
    // avoids dividing by zero.
    auto X = [&](std::size_t i) { return left + (xs.size() <= 1 ? plotW / 2 : plotW * static_cast<double>(i) / static_cast<double>(xs.size() - 1)); };
    // SVG's y grows downwards, so the scale is turned over: hi maps to the top of the plot and lo
    // to the bottom. On a 0 to 100 axis, 75 lands at 34 + 220 × 0.25 = 89.
    auto Y = [&](double v) { return top + plotH * (1 - (v - lo) / (hi - lo)); };
    std::string svg = fmt::format("<svg viewBox=\"0 0 {} {}\" width=\"{}\" height=\"{}\" role=\"img\">", W, H, W, H);
    svg += fmt::format("<text x=\"{}\" y=\"20\" class=\"title\">{}</text>", left, Escape(title));
    if (zone) {
        // The zone's higher value gives the smaller y, so z0 is the upper edge and z1 - z0 a
        // height that is not negative. Clamping keeps the rectangle inside the plot when the axis
        // covers only part of the zone. For 10 to 20 on an axis of 0 to 25 the edges are 78 and
        // 166.
        const double z0 = std::clamp(Y(zone->second), top, top + plotH), z1 = std::clamp(Y(zone->first), top, top + plotH);
        svg += fmt::format("<rect x=\"{}\" y=\"{:.1f}\" width=\"{}\" height=\"{:.1f}\" class=\"zone\"/>", left, z0, plotW, z1 - z0);
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" class=\"axis\">{}</text>", left + plotW + 4, (z0 + z1) / 2 + 4, Escape(zoneLabel));
    }
    if (!xUnit.empty())
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" class=\"axis\" text-anchor=\"middle\">{}</text>", left + plotW / 2, H - 6, Escape(xUnit));
    // The extra hundredth of a step lets the top grid line through when repeated adding has
    // carried v slightly past hi.
    for (double v = lo; v <= hi + step * 0.01; v += step) {
        svg += fmt::format("<line x1=\"{}\" x2=\"{}\" y1=\"{:.1f}\" y2=\"{:.1f}\" class=\"grid\"/>", left, left + plotW, Y(v), Y(v));
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" class=\"axis\" text-anchor=\"end\">{}{}</text>", left - 6, Y(v) + 4, Number(v), yUnit);
    }
    // Every label while they fit; past about ten, every second or third, so they never run together.
    const std::size_t stride = std::max<std::size_t>(1, (xs.size() + 9) / 10);
    // The stride is the number of labels divided by ten, rounded up: 10 labels are all drawn, 11
    // use every second, 25 every third. Only the text is thinned; each point keeps its own x
    // position.
    for (std::size_t i = 0; i < xs.size(); i += stride)
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" class=\"axis\" text-anchor=\"middle\">{}</text>", X(i), top + plotH + 18, Escape(xs[i]));
    if (mark) {
        svg += fmt::format("<line x1=\"{}\" x2=\"{}\" y1=\"{:.1f}\" y2=\"{:.1f}\" class=\"mark\"/>", left, left + plotW, Y(*mark), Y(*mark));
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" class=\"axis\">{}</text>", left + plotW + 4, Y(*mark) + 4, Escape(markLabel));
    }
    for (std::size_t k = 0; k < series.size(); ++k) {
        std::string path;
        bool pen = false;
        // Stops at the shorter of the two lists, so a series may have fewer values than there are
        // labels and simply ends early.
        for (std::size_t i = 0; i < series[k].values.size() && i < xs.size(); ++i) {
            const auto& v = series[k].values[i];
            // A missing value lifts the pen, so the next point starts a new stretch with "M"
            // instead of being joined across the gap. Values of 10, none, 30, 40 draw a lone dot,
            // a gap, then one segment.
            if (!v) {
                pen = false;
                continue;
            }
            path += fmt::format("{}{:.1f},{:.1f} ", pen ? "L" : "M", X(i), Y(*v));
            pen = true;
            // The circle shows a point that has no neighbour to be joined to, and its title
            // element gives the exact value as a tooltip in browsers.
            svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3.5\" fill=\"{}\"><title>{} {}: {}{}</title></circle>", X(i), Y(*v),
                               Colour(k), Escape(series[k].name), Escape(xs[i]), Number(*v), yUnit);
        }
        svg += fmt::format("<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\"/>", path, Colour(k));
        // The legend runs down the right margin, one row of 18 units per series in series order,
        // with the same colour index as the line.
        const double ly = top + 8 + 18.0 * static_cast<double>(k);
        svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"14\" height=\"4\" fill=\"{}\"/>", W - right + 16, ly - 4, Colour(k));
        svg += fmt::format("<text x=\"{}\" y=\"{}\" class=\"axis\">{}</text>", W - right + 36, ly + 2, Escape(series[k].name));
    }
    return svg + "</svg>";
}

// Horizontal bars, a group per row and a bar per bot, 0 to 100 %.
std::string BarChart(const std::string& title, const std::vector<std::string>& rows, const std::vector<std::string>& bots,
                     const std::vector<std::vector<std::optional<double>>>& values, const std::vector<std::string>& notes,
                     double mark) {
    // The height follows the content: each bot takes 9 units in a group, each group adds a gap of
    // 8, and 64 go to the title and the scale. With 3 bots and 10 rows that is 34 + 35 × 10 + 30 =
    // 414. The caller must supply values[r] and notes[r] for each row, and one entry per bot in
    // each values[r], because they are indexed without a check.
    const double left = 150, right = 170, top = 34, barH = 9, gap = 8, W = 700;
    const double groupH = barH * static_cast<double>(bots.size()) + gap;
    const double H = top + groupH * static_cast<double>(rows.size()) + 30;
    const double plotW = W - left - right;
    std::string svg = fmt::format("<svg viewBox=\"0 0 {} {:.0f}\" width=\"{}\" height=\"{:.0f}\" role=\"img\">", W, H, W, H);
    svg += fmt::format("<text x=\"10\" y=\"20\" class=\"title\">{}</text>", Escape(title));
    for (int p = 0; p <= 100; p += 25) {
        const double x = left + plotW * p / 100.0;
        svg += fmt::format("<line x1=\"{:.1f}\" x2=\"{:.1f}\" y1=\"{}\" y2=\"{:.0f}\" class=\"grid\"/>", x, x, top - 4, H - 26);
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.0f}\" class=\"axis\" text-anchor=\"middle\">{} %</text>", x, H - 10, p);
    }
    // The mark is a percentage on the same scale as the bars: 25 lands at 150 + 380 × 0.25 = 245.
    // It is drawn before the bars, so they cover it where they overlap.
    const double mx = left + plotW * mark / 100.0;
    svg += fmt::format("<line x1=\"{:.1f}\" x2=\"{:.1f}\" y1=\"{}\" y2=\"{:.0f}\" class=\"mark\"/>", mx, mx, top - 4, H - 26);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double y0 = top + groupH * static_cast<double>(r);
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" class=\"axis\" text-anchor=\"end\">{}</text>", left - 6, y0 + groupH / 2, Escape(rows[r]));
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" class=\"axis\">{}</text>", left + plotW + 8, y0 + groupH / 2, Escape(notes[r]));
        for (std::size_t b = 0; b < bots.size(); ++b) {
            const auto& v = values[r][b];
            const double y = y0 + barH * static_cast<double>(b);
            // The bar is skipped but its slot stays empty, since y comes from the bot's index and
            // not from the number of bars drawn.
            if (!v) continue;
            // The minimum width of one unit leaves a sliver for a measured 0 %, which tells it
            // apart from a bot with no measurement. The height is one less than the slot, so
            // neighbouring bars do not touch.
            svg += fmt::format("<rect x=\"{}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{}\" fill=\"{}\"><title>{} {}: {} % of walls met lost</title></rect>",
                               left, y, std::max(1.0, plotW * *v / 100.0), barH - 1, Colour(b), Escape(rows[r]), Escape(bots[b]), Number(*v));
        }
    }
    for (std::size_t b = 0; b < bots.size(); ++b) {
        const double lx = 330 + 90.0 * static_cast<double>(b);
        svg += fmt::format("<rect x=\"{}\" y=\"12\" width=\"14\" height=\"4\" fill=\"{}\"/>", lx, Colour(b));
        svg += fmt::format("<text x=\"{}\" y=\"18\" class=\"axis\">{}</text>", lx + 20, Escape(bots[b]));
    }
    return svg + "</svg>";
}

// Builds the series in the order of the JSON's bot list, which is what keeps a bot's colour the
// same from chart to chart. The key and each bot's entry under it must exist: subscripting a const
// JSON object does not create a missing member.
std::vector<Series> PerBot(const ordered_json& f, const char* key) {
    std::vector<Series> out;
    for (const auto& bot : f["bots"]) out.push_back({bot.get<std::string>(), Values(f[key][bot.get<std::string>()])});
    return out;
}

// The drawing goes in as markup and only the caption is escaped, so text inside the SVG must have
// been escaped when it was built.
std::string Figure(const std::string& svg, const std::string& words) {
    return "<figure>" + svg + "<figcaption>" + Escape(words) + "</figcaption></figure>\n";
}

// The aims a level designer checks first, each with what this sweep measured and whether it holds.
std::string AtAGlance(const ordered_json& f, const std::vector<std::string>& bots) {
    struct Aim {
        std::string aim, measured;
        std::optional<bool> holds;  // empty: not measured in this sweep
    };
    std::vector<Aim> aims;
    auto has = [&](const std::string& bot) { return std::find(bots.begin(), bots.end(), bot) != bots.end(); };
    // Joins one figure per band into a single cell, with a dash for a band without a number so
    // that the positions still tell the bands apart: "95 %, –, 80 %".
    auto bandList = [](const ordered_json& values, const char* unit) {
        std::string out;
        for (const auto& v : values) out += (out.empty() ? "" : ", ") + (v.is_number() ? Number(v.get<double>()) + unit : std::string("–"));
        return out;
    };
    // The aims for a named bot are added only if that bot took part in the sweep. This test also
    // has to come before the subscripts below, which need the bot's entries to exist.
    if (has("lanes")) {
        double least = 100;
        for (const auto& v : f["winRate"]["lanes"])
            if (v.is_number()) least = std::min(least, v.get<double>());
        aims.push_back({"lanes bot: at least 97 % won in every band of ten", "lowest band " + Number(least) + " %", least >= 97});
        // Each entry is a level, so the size of the list is the number of levels lost on every
        // seed and an empty list meets the aim.
        const auto& never = f["levelsNeverWon"]["lanes"];
        aims.push_back({"lanes bot: no level lost on every seed", never.empty() ? "none" : fmt::format("{} levels", never.size()), never.empty()});
    }
    if (has("human")) {
        const auto& w = f["winRate"]["human"];
        for (const auto& r : f["namedRanges"]) {
            const auto& v = r["winRate"]["human"];
            if (!v.is_number()) continue;
            // The two win-rate aims are tied to the named ranges by their first level, 3 and 61.
            // Moving the start of such a range makes its aim disappear from the table without any
            // error, while a changed end only alters the wording.
            const int from = r["from"].get<int>(), to = r["to"].get<int>();
            const double x = v.get<double>();
            if (from == 3) aims.push_back({fmt::format("human-like bot: at least 85 % won in levels {}–{}", from, to), Number(x) + " %", x >= 85});
            if (from == 61) aims.push_back({fmt::format("human-like bot: 40–60 % won in levels {}–{}", from, to), Number(x) + " %", x >= 40 && x <= 60});
        }
        // Only direct neighbours that both have a number are compared, and falls count as no rise.
        // Bands of 90, 84 and 88 give a rise of 4, which holds, although the last band is below
        // the first.
        double rise = 0;
        for (std::size_t i = 1; i < w.size(); ++i)
            if (w[i].is_number() && w[i - 1].is_number()) rise = std::max(rise, w[i].get<double>() - w[i - 1].get<double>());
        aims.push_back({"human-like bot: never more than 5 points up from one band to the next", "bands " + bandList(w, " %"), rise <= 5});
        // The strict comparison keeps the first chunk among equals and leaves the name empty when
        // no chunk has a rate above zero, which is then reported as "none lost".
        double worst = 0;
        std::string where;
        for (const auto& c : f["chunks"]) {
            const auto& v = c["lostPerWall"]["human"];
            if (v.is_number() && v.get<double>() > worst) {
                worst = v.get<double>();
                where = c["name"].get<std::string>();
            }
        }
        aims.push_back({"human-like bot: no chunk loses more than 25 % of the walls met", where.empty() ? "none lost" : where + " " + Number(worst) + " %", worst <= 25});
        const auto& two = f["winsAtTimesTwoOrLess"]["human"];
        if (two.is_number()) aims.push_back({"human-like bot: ×2 or less in under 20 % of its wins", Number(two.get<double>()) + " %", two.get<double>() < 20});
    }
    for (const std::string& bot : bots) {
        if (bot == "none") continue;
        const auto& e = f["earningsPerWin"][bot];
        // Each measured band must earn strictly more than the one before: 40, 55, 55 misses the
        // aim. A pair with an unmeasured band is passed over.
        bool rising = true;
        for (std::size_t i = 1; i < e.size(); ++i)
            if (e[i].is_number() && e[i - 1].is_number() && e[i].get<double>() <= e[i - 1].get<double>()) rising = false;
        aims.push_back({(bot == "human" ? std::string("human-like") : bot) + " bot: crystals per won level rise band by band", bandList(e, ""), rising});
    }
    for (const auto& u : f["upgrades"]) {
        if (!u.value("income", false)) continue;
        // The start values lie outside the expected range, so the first measured step replaces
        // both. If hi is still 0 afterwards there was nothing to measure and the aim is left out.
        // Steps of 12, 15 and 24 give "12 to 24" and miss, since the cheapest and the dearest must
        // both lie within 10 to 20.
        double lo = 1e9, hi = 0;
        for (const auto& s : u["steps"])
            if (s.contains("wonLevelsToPayBack") && s["wonLevelsToPayBack"].is_number()) {
                lo = std::min(lo, s["wonLevelsToPayBack"].get<double>());
                hi = std::max(hi, s["wonLevelsToPayBack"].get<double>());
            }
        if (hi > 0)
            aims.push_back({u["title"].get<std::string>() + ": each step pays for itself in 10–20 won levels",
                            Number(lo) + " to " + Number(hi) + " won levels", lo >= 10 && hi <= 20});
    }
    // An absent list reads as an empty one. The comparison takes only the first and the last
    // entry, so it relies on the entries being in rising order of the upgrade's level, and a bump
    // in between does not change the verdict.
    const auto& sp = f.value("startParts", ordered_json::array());
    if (sp.size() >= 2 && sp.front()["lostPerWall"].is_number() && sp.back()["lostPerWall"].is_number()) {
        const double first = sp.front()["lostPerWall"].get<double>(), last = sp.back()["lostPerWall"].get<double>();
        aims.push_back({"START PARTS: more parts lose fewer walls (human-like bot)",
                        fmt::format("{} % of walls lost at level {}, {} % at level {}", Number(first), sp.front()["level"].get<int>(), Number(last),
                                    sp.back()["level"].get<int>()),
                        last < first});
    }
    // The last cell's class attribute is left open in the row text and closed by the piece chosen
    // for the verdict, so each of the three alternatives has to carry its own closing quote and
    // bracket.
    std::string html = "<h2>At a glance</h2>\n<table class=\"aims\"><tr><th>aim</th><th>measured</th><th></th></tr>\n";
    for (const Aim& a : aims)
        html += "<tr><td>" + Escape(a.aim) + "</td><td>" + Escape(a.measured) + "</td><td class=\"" +
                (a.holds ? (*a.holds ? "ok\">holds" : "no\">misses") : std::string("\">")) + "</td></tr>\n";
    return html + "</table>\n";
}

}  // namespace

// Returns the whole page as a string and writes nothing itself. The main keys are read by const
// subscript and must be present with the expected types; those read through value() or contains()
// (levelSeeds, startParts, levelRewardPerBand, wonLevelsToPayBack and income) may be absent.
std::string ReportPage(const ordered_json& f) {
    // These labels are the x axis of the charts by band, so each array of figures per band must
    // follow the order of this list.
    std::vector<std::string> bands;
    for (const auto& b : f["bands"]) bands.push_back(fmt::format("{}-{}", b["from"].get<int>(), b["to"].get<int>()));
    std::vector<std::string> bots;
    for (const auto& b : f["bots"]) bots.push_back(b.get<std::string>());

    std::string seeds;
    for (const auto& s : f["seeds"]) seeds += (seeds.empty() ? "" : ", ") + std::to_string(s.get<int>());
    std::string page = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>rungs balance report</title>
<style>
body { font: 14px/1.45 system-ui, sans-serif; color: #222; margin: 24px auto; max-width: 1400px; padding: 0 16px; }
h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; }
figure { display: inline-block; vertical-align: top; margin: 8px 16px 16px 0; max-width: 700px; }
figcaption { color: #555; font-size: 13px; max-width: 620px; }
svg { background: #fff; border: 1px solid #e3e3e3; display: block; height: auto; max-width: 100%; }
.title { font-size: 14px; font-weight: 600; fill: #222; } .axis { font-size: 11px; fill: #555; }
.grid { stroke: #eee; } .mark { stroke: #999; stroke-dasharray: 4 3; } .zone { fill: #2a9d4a; opacity: 0.12; }
table { border-collapse: collapse; font-size: 13px; } td, th { padding: 3px 10px; border-bottom: 1px solid #eee; text-align: right; }
th:first-child, td:first-child { text-align: left; }
table.aims td:nth-child(2), table.aims th { text-align: left; } .ok { color: #2a7a3a; font-weight: 600; } .no { color: #b8321f; font-weight: 600; }
</style></head><body>
)";
    page += fmt::format("<h1>Balance: levels {}–{}, seeds {}{}</h1>\n", f["levels"][0].get<int>(), f["levels"][1].get<int>(), Escape(seeds),
                        f.value("levelSeeds", false) ? " (level L of seed S played with 1000 S + L)" : "");
    page += fmt::format("<p>{} runs, each level played alone by each bot on each seed ({} without a row: a crash or a bad exit). "
                        "Bots: {}.</p>\n",
                        f["runs"].get<int>(), f["crashes"].get<int>(), Escape(fmt::format("{}", fmt::join(bots, ", "))));

    // The stretches the design talks about, as a small table.
    page += "<table><tr><th>won</th>";
    for (const auto& r : f["namedRanges"]) page += fmt::format("<th>levels {}–{}</th>", r["from"].get<int>(), r["to"].get<int>());
    page += "<th>levels no seed won</th><th>wins at ×2 or less</th></tr>\n";
    for (const std::string& bot : bots) {
        page += "<tr><td>" + Escape(bot) + "</td>";
        for (const auto& r : f["namedRanges"]) {
            const auto& v = r["winRate"][bot];
            page += "<td>" + (v.is_number() ? Number(v.get<double>()) + " %" : std::string("–")) + "</td>";
        }
        // The count, and the first few: a bot that never steers leaves nearly every level here.
        std::string never;
        const auto& neverWon = f["levelsNeverWon"][bot];
        // At most eight levels are listed. Beyond that the total is put in front: 23 levels read
        // as "23 levels: 1 2 3 4 5 6 7 8 …" if the first eight are those.
        for (std::size_t i = 0; i < neverWon.size() && i < 8; ++i) never += (never.empty() ? "" : " ") + std::to_string(neverWon[i].get<int>());
        if (neverWon.size() > 8) never = fmt::format("{} levels: {} …", neverWon.size(), never);
        const auto& two = f["winsAtTimesTwoOrLess"][bot];
        page += "<td>" + (never.empty() ? std::string("none") : Escape(never)) + "</td>";
        page += "<td>" + (two.is_number() ? Number(two.get<double>()) + " %" : std::string("–")) + "</td></tr>\n";
    }
    page += "</table>\n";

    page += AtAGlance(f, bots);
    page += "<h2>Winning</h2>\n";
    page += Figure(LineChart("Levels won, by band of ten", " %", bands, PerBot(f, "winRate"), 0.0, 100.0),
                   "The share of runs won in each band of levels, for each bot. A ramp shows as a line that falls band by band for the human-like bot while the lanes bot stays near the top.");
    page += Figure(LineChart("Game seconds of a won level", " s", bands, PerBot(f, "secondsPerWin")),
                   "How long a won level lasts, from the press to the landing.");

    page += "<h2>Parts at walls</h2>\n";
    // The lower end is not pinned here because this figure can be negative; the mark at 0 then
    // separates arriving with parts to spare from arriving short.
    page += Figure(LineChart("Parts to spare at a wall", "", bands, PerBot(f, "spareAtWalls"), std::nullopt, std::nullopt, 0.0, "just enough"),
                   "Parts carried to a wall less the parts its climb takes (the median of the climbs over it), averaged over the walls met. Below the line the bot arrives short.");
    page += Figure(LineChart("Walls met short of parts", " %", bands, PerBot(f, "wallsMetShort"), 0.0, 100.0),
                   "The share of walls a bot reaches with fewer parts than the climb takes.");

    page += "<h2>Multipliers</h2>\n";
    page += Figure(LineChart("Multiplier of a won level", "", bands, PerBot(f, "multiplier"), 0.0),
                   "The mean multiplier slab the flight reached in won levels.");
    {
        // Bots may have different groups of parts, so the x axis is the union of the labels found
        // for them, each once.
        std::vector<std::string> buckets;
        for (const std::string& bot : bots)
            for (const auto& p : f["multiplierByPartsAtEnd"][bot])
                if (std::find(buckets.begin(), buckets.end(), p["parts"].get<std::string>()) == buckets.end())
                    buckets.push_back(p["parts"].get<std::string>());
        // Sorts by the number a label starts with, because as text "20-29" would come before
        // "5-9". std::stoi throws if a label does not begin with a number.
        std::sort(buckets.begin(), buckets.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
        std::vector<Series> series;
        for (const std::string& bot : bots) {
            // One slot per group, empty at first, so a group this bot never reached shows as a
            // gap. The search below always finds its label, as the list was gathered from these
            // same arrays.
            Series s{bot, std::vector<std::optional<double>>(buckets.size())};
            for (const auto& p : f["multiplierByPartsAtEnd"][bot]) {
                const auto at = std::find(buckets.begin(), buckets.end(), p["parts"].get<std::string>()) - buckets.begin();
                if (p["multiplier"].is_number()) s.values[static_cast<std::size_t>(at)] = p["multiplier"].get<double>();
            }
            series.push_back(s);
        }
        page += Figure(LineChart("Multiplier against parts brought to the end", "", buckets, series, 0.0),
                       "Won levels grouped by the parts carried onto the end piece. The multiplier should rise with the parts, not follow the layout.");
    }

    page += "<h2>Economy</h2>\n";
    {
        std::vector<Series> earned = PerBot(f, "earningsPerWin");
        // Added after the bots so that their indices, and with them their colours, stay as in the
        // other charts.
        if (f.contains("levelRewardPerBand")) earned.push_back({"level reward", Values(f["levelRewardPerBand"])});
        page += Figure(LineChart("Crystals earned by a won level", "", bands, earned, 0.0),
                       "What the main score gains from a won level, by band: the run's crystals, the flight's crystals times the "
                       "slab's multiplier, the level's reward and the income. 'level reward' is the reward's part, the same for every "
                       "bot. The lines should rise from band to band.");
    }
    for (const auto& u : f["upgrades"]) {
        std::vector<std::string> steps;
        std::vector<Series> series;
        // One series per bot in the order of the bot list; the loop over steps relies on series[b]
        // belonging to bots[b].
        for (const std::string& bot : bots) series.push_back({bot, {}});
        Series payback{"pays back", {}};
        for (const auto& s : u["steps"]) {
            // The label is one above the stored level, so the step stored with level 0 reads as 1.
            steps.push_back(std::to_string(s["level"].get<int>() + 1));
            for (std::size_t b = 0; b < bots.size(); ++b) {
                const auto& v = s["wonLevelsToAfford"][bots[b]];
                series[b].values.push_back(v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt);
            }
            // Values are appended by position without a placeholder for a step that lacks the key.
            // They line up with the labels as long as the steps that carry it come first, or all
            // of them do. With none at all the series is left out and the caption shortened.
            if (s.contains("wonLevelsToPayBack")) {
                const auto& v = s["wonLevelsToPayBack"];
                payback.values.push_back(v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt);
            }
        }
        if (!payback.values.empty()) series.push_back(payback);
        const std::string title = u["title"].get<std::string>();
        page += Figure(LineChart(title + ": won levels per step", "", steps, series, 0.0),
                       "For each step of " + title + " (its price from the start screen), the won levels it takes to afford at each bot's mean earnings" +
                           (payback.values.empty() ? std::string(".") : std::string("; 'pays back': the won levels its extra income takes to repay its price.")));
    }

    // A second chart for the upgrades marked as income, set against price. The prices serve as
    // evenly spaced labels, so the distance between two points says nothing about the difference
    // in price.
    for (const auto& u : f["upgrades"]) {
        if (!u.value("income", false)) continue;
        std::vector<std::string> prices;
        Series payback{"won levels", {}};
        for (const auto& s : u["steps"]) {
            // Skipping the step before its price is added keeps prices and values the same length
            // and in step.
            if (!s.contains("wonLevelsToPayBack")) continue;
            prices.push_back(std::to_string(s["price"].get<int>()));
            const auto& v = s["wonLevelsToPayBack"];
            payback.values.push_back(v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt);
        }
        const std::string title = u["title"].get<std::string>();
        page += Figure(LineChart(title + ": price against won levels to pay back", "", prices, {payback}, 0.0, std::nullopt,
                                 std::nullopt, "", std::pair<double, double>{10, 20}, "10-20 levels", "price of the step (crystals)"),
                       "Each step of " + title + " by its price: the won levels its extra crystals take to repay it. "
                       "The green band is the aim, 10 to 20 won levels.");
    }
    // The whole section, heading included, is left out when there are no such runs.
    if (!f.value("startParts", ordered_json::array()).empty()) {
        std::vector<std::string> levels;
        Series won{"levels won", {}}, lost{"lost per wall", {}}, shortW{"met short", {}};
        for (const auto& s : f["startParts"]) {
            // Reads as the upgrade's level with the parts it lays on in brackets, such as "2
            // (+6)".
            levels.push_back(fmt::format("{} (+{})", s["level"].get<int>(), s["parts"].get<int>()));
            auto value = [](const ordered_json& v) { return v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt; };
            won.values.push_back(value(s["winRate"]));
            lost.values.push_back(value(s["lostPerWall"]));
            shortW.values.push_back(value(s["wallsMetShort"]));
        }
        page += "<h2>START PARTS</h2>\n";
        page += Figure(LineChart("Human-like bot: walls lost against START PARTS", " %", levels, {lost, shortW}, 0.0, std::nullopt,
                                 std::nullopt, "", std::nullopt, "", "START PARTS level (parts on the back at the start)"),
                       "The human-like bot plays every level and seed again at each START PARTS level. "
                       "Runs lost at a wall per wall met, and the share of walls reached with fewer parts than the climb takes: "
                       "both should fall as the upgrade rises.");
        page += Figure(LineChart("Human-like bot: levels won against START PARTS", " %", levels, {won}, 0.0, 100.0, std::nullopt, "",
                                 std::nullopt, "", "START PARTS level (parts on the back at the start)"),
                       "The share of its runs the human-like bot wins at each START PARTS level; it should rise.");
    }

    page += "<h2>Where bots fail</h2>\n";
    {
        // BarChart reads these three lists by the same row index, so a chunk has to be added to
        // all of them or to none.
        std::vector<std::string> rows, notes;
        std::vector<std::vector<std::optional<double>>> values;
        for (const auto& c : f["chunks"]) {
            int met = 0;
            for (const std::string& bot : bots) met += c["wallsMet"][bot].get<int>();
            // A chunk no bot met has no rate to show and would only take up an empty row.
            if (met == 0) continue;
            rows.push_back(c["name"].get<std::string>());
            std::vector<std::optional<double>> v;
            std::string note;
            for (const std::string& bot : bots) {
                const auto& r = c["lostPerWall"][bot];
                v.push_back(r.is_number() ? std::optional<double>(r.get<double>()) : std::nullopt);
                // Gives the counts behind each bar, so a high rate from few walls can be
                // recognised: "3/40 · 0/38" is 3 lost of 40 met for the first bot and none of 38
                // for the second.
                note += (note.empty() ? "" : " · ") + std::to_string(c["lost"][bot].get<int>()) + "/" + std::to_string(c["wallsMet"][bot].get<int>());
            }
            values.push_back(v);
            notes.push_back(note);
        }
        page += Figure(BarChart("Runs lost per wall met, by chunk", rows, bots, values, notes, 25),
                       "For each chunk (in unlock order), the runs that ended there over the walls of it that a bot met; the numbers on the right are lost/met for each bot in the legend's order. The dashed line is 25 %.");
    }
    page += "<p>The figures of every chart are in report.json beside this page.</p>\n</body></html>\n";
    return page;
}

}  // namespace balance
