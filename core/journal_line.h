// One line of the history journal: a finished history entry as a JSON object, and back.
//
// {"pid":1234,"dt":46007.5,"seconds":12.5,"size":1048576,"text":"...","source":"...",
//  "dest":"...","failed":[{"path":"...","op":"...","error":"..."}]}
//
// dt is the start moment as a TDateTime (local days since 1899-12-30), seconds the duration
// (-1 when none), pid the process that ran it. Paths are bytes: a byte that is not part of valid
// UTF-8 is written as the escape \udcNN (NN its value) and read back as that byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/records.h"

namespace zd {

// A failure list longer than this is cut in the journal: one run may fail on every file of a
// large tree, and the journal keeps a bounded number of bytes.
inline constexpr std::size_t kZhurnalMaxSboev = 1000;

struct ZapisZhurnala {
    AListZadany entry;
    long pid = 0;
};

// The entry as one line, without the line break.
std::string StrokaZhurnala(const AListZadany& entry, long pid);
// Nothing when the line is not such an object (damaged or cut off).
std::optional<ZapisZhurnala> RazobratStroku(std::string_view line);

}  // namespace zd
