/*
 * Builds display texts from paths, sizes and moments, taking unit words and separators from the
 * App passed in. Sizes pass through Format2 once they reach 1024 bytes.
 */
#include "core/formatting.h"

#include <cstdio>

namespace zd {

namespace {

// A number with at most two decimals and no trailing zeros ("0.##").
std::string Format2(const App& app, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // Stops at the point at the latest: 2048 bytes go from "2.00" to "2." and then "2", 1536 from
    // "1.50" to "1.5".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') {
        s.pop_back();
    } else {
        s.replace(s.find('.'), 1, app.fmt.decimalSep);
    }
    return s;
}

}  // namespace

std::string DobavSlash(const std::string& path) {
    // An empty path stays empty, since a lone slash would mean the root.
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

std::string FormatRazmer(const App& app, std::int64_t bytes) {
    constexpr double kKb = 1024.0, kMb = 1048576.0, kGb = 1073741824.0;
    const auto v = static_cast<double>(bytes);
    if (bytes == 0) return "0";
    if (bytes < 1024) return std::to_string(bytes) + " " + app.strtab(kStrBytes);
    // The unit is chosen before rounding, so 1048575 bytes print as 1024 of this unit.
    if (bytes < 1048576) return Format2(app, v / kKb) + " " + app.strtab(kStrKb);
    if (bytes < 1073741824) return Format2(app, v / kMb) + " " + app.strtab(kStrMb);
    return Format2(app, v / kGb) + " " + app.strtab(kStrGb);
}

std::string FormatRazmerSkob(const App& app, std::int64_t bytes) {
    // Zero and negative sizes give no text, not even the brackets.
    if (bytes <= 0) return {};
    return "  ( " + FormatRazmer(app, bytes) + " )";
}

std::string TekstPuti(const std::string& a, const std::string& b, bool forward) {
    return forward ? a + "  ->  " + b : b + "  <-  " + a;
}

std::string TekstDataVremyaPolnyi(const App& app, TDateTime moment) {
    return FormatDdMmYyyy(moment) + "   " + FormatHhNnSs(moment, app.fmt.timeSep);
}

std::string VoprosZapuska(const App& app, const std::string& pair) {
    return app.strtab(kStrRunTask) + ": " + "\n\n" + kPad15 + pair + " ?";
}

}  // namespace zd
