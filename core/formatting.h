// Texts the program builds everywhere: paths, byte counts, dates and the padding of dialog texts.
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

std::string DobavSlash(const std::string& path);

std::string FormatRazmer(const App& app, std::int64_t bytes);

std::string FormatRazmerSkob(const App& app, std::int64_t bytes);

std::string TekstPuti(const std::string& a, const std::string& b, bool forward);

std::string TekstDataVremyaPolnyi(const App& app, TDateTime moment);

// Fifteen blanks: the padding of dialog texts.
inline const std::string kPad15(15, ' ');

// The question before running one pair: entry 63, ": ", two line breaks, the pair, " ?".
std::string VoprosZapuska(const App& app, const std::string& pair);

}  // namespace zd
