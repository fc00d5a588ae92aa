// Names of the temporary files written before they are renamed over their target (a copy, the
// data file): ".zelvo-tmp-" and sixteen lowercase hex digits, hidden and recognisable after a
// crash. The first eight digits come from the target's name, the rest are random.
#pragma once

#include <string>
#include <string_view>

namespace zd {

// A fresh temporary name for a copy to `targetName`; successive calls give different names.
std::string MakeTempName(std::string_view targetName);
// True for the names MakeTempName gives.
bool IsTempName(std::string_view name);
// True for the names MakeTempName(targetName) gives.
bool IsTempNameOf(std::string_view name, std::string_view targetName);
// Removes the temporary files of the target path left in its folder (never a folder, never any
// other name); answers how many went.
int RemoveTempsOf(const std::string& target);

}  // namespace zd
