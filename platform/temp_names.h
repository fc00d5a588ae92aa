// Names of the temporary files a copy writes before it renames them over the target:
// ".zelvo-tmp-" and sixteen lowercase hex digits, hidden and recognisable after a crash.
#pragma once

#include <string>
#include <string_view>

namespace zd {

// A fresh temporary name for a copy to `targetName`; successive calls give different names.
std::string MakeTempName(std::string_view targetName);
// True for the names of the temporary files that CopyFile creates.
bool IsTempName(std::string_view name);

}  // namespace zd
