/*
 * Turns the settings of the options and the tasks into lines of space-separated tokens and back.
 * Encoding writes the options' lines, then a "task" line and its own lines for a task that has
 * something to keep, and puts the header with the version in front. Decoding checks the header
 * before it changes anything, clears the old settings and walks the lines, with one set of
 * pointers saying whose settings the current line fills. Values at their default are not written,
 * so decoding relies on the clearing to restore them.
 */
#include "core/settings_file.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace zd {

namespace {

constexpr std::string_view kMagic = "ZelvoDumaris-settings";
constexpr std::string_view kEmpty = "\\e";  // a field that is an empty text

// A field as one space-free token: bytes up to a space, the backslash and DEL as \xNN, so
// that every byte (also those of names that are not UTF-8) comes back as it was.
std::string Escape(std::string_view text) {
    // An empty text would leave no token between two spaces, so it gets a mark of its own. A real
    // backslash comes out as \x5c, so no other text encodes to that mark.
    if (text.empty()) return std::string(kEmpty);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative without the cast: it would
        // pass the test for control bytes and give a wrong index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == '\\' || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescape(std::string_view token) {
    if (token == kEmpty) return {};
    std::string out;
    for (std::size_t i = 0; i < token.size(); ++i) {
        // A backslash that does not start a full \xNN is kept as it stands. In "\x41" the digits
        // give 4 * 16 + 1 = 65, the letter A, and the loop steps over all four characters.
        if (token[i] == '\\' && i + 3 < token.size() && token[i + 1] == 'x') {
            const int high = HexDigit(token[i + 2]), low = HexDigit(token[i + 3]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += token[i];
    }
    return out;
}

// The tokens are views into line, so its text must outlive them. Spaces in a row give no empty
// tokens, and after the last token i lands past the end, which stops the loop.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t space = std::min(line.find(' ', i), line.size());
        if (space > i) out.push_back(line.substr(i, space - i));
        i = space + 1;
    }
    return out;
}

// True only when the whole token is a number that fits Int; "12x" stops at the x and gives false.
template <typename Int>
bool Number(std::string_view token, Int& value) {
    const auto [end, err] = std::from_chars(token.data(), token.data() + token.size(), value);
    return err == std::errc() && end == token.data() + token.size();
}

// The settings a record holds, of the options or of a task.
struct Fields {
    std::vector<std::string>* patterns;
    bool* deleteExcluded;  // null for the options
    std::int32_t* keepDays;
    std::int64_t* capMb;
};

void WriteFields(std::string& out, const std::vector<std::string>& patterns, bool deleteExcluded,
                 std::int32_t keepDays, std::int64_t capMb) {
    for (const std::string& p : patterns)
        out += "exclude " + Escape(p) + "\n";
    if (deleteExcluded) out += "delete-excluded 1\n";
    if (keepDays != 0) out += "keep-days " + std::to_string(keepDays) + "\n";
    if (capMb != 0) out += "cap-mb " + std::to_string(capMb) + "\n";
}

// One line of a record; lines of keys this version does not know are skipped.
void ReadField(const Fields& f, const std::vector<std::string_view>& t) {
    // Also guards the indexing below, since a blank line arrives here with no tokens at all.
    if (t.size() != 2) return;
    if (t[0] == "exclude") f.patterns->push_back(Unescape(t[1]));
    if (t[0] == "delete-excluded" && f.deleteExcluded) *f.deleteExcluded = t[1] == "1";
    if (t[0] == "keep-days") Number(t[1], *f.keepDays);
    if (t[0] == "cap-mb") Number(t[1], *f.capMb);
}

bool HasSettings(const TaskSettings& t) {
    return !t.excludePatterns.empty() || t.deleteExcluded || t.keepVersionsDays != 0 ||
           t.versionsCapMb != 0;
}

// The place of list[index] among the tasks of the list with the same pair of folders.
int PlaceAmongSame(const SpisokZadan& list, std::size_t index) {
    // For the list A to B, C to D, A to B, the third task gets place 1: one earlier task has the
    // same pair.
    int place = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (list[i]->Otkuda == list[index]->Otkuda && list[i]->Kuda == list[index]->Kuda) ++place;
    return place;
}

// The task of the list a record names, or null.
AListZadan* FindTask(const SpisokZadan& list, const std::vector<std::string_view>& t) {
    int place = 0;
    if (t.size() != 4 || !Number(t[3], place)) return nullptr;
    const std::string otkuda = Unescape(t[1]), kuda = Unescape(t[2]);
    // The && chain counts place down only on tasks with the same pair. With place 1 the first
    // match lowers it to 0 and the second is returned.
    for (const PZadacha& task : list)
        if (task->Otkuda == otkuda && task->Kuda == kuda && place-- == 0) return task.get();
    return nullptr;
}

// Needed before reading, because ReadField appends patterns to what is there and a missing line
// means the default.
void ClearSettings(App& app) {
    app.opt.excludePatterns.clear();
    app.opt.keepVersionsDays = 0;
    app.opt.versionsCapMb = 0;
    for (const PZadacha& t : app.LisZadan) {
        t->excludePatterns.clear();
        t->deleteExcluded = false;
        t->keepVersionsDays = 0;
        t->versionsCapMb = 0;
    }
}

}  // namespace

std::string SettingsFilePath(const std::string& dataFile) {
    return dataFile + ".settings";
}

int SettingsFileVersion(std::string_view text) {
    // Without a line break find gives npos, and the whole text is taken as the header.
    const std::vector<std::string_view> head = Tokens(text.substr(0, text.find('\n')));
    int version = 0;
    if (head.size() != 2 || head[0] != kMagic || !Number(head[1], version) || version < 1) return 0;
    return version;
}

std::string EncodeSettingsFile(const App& app) {
    std::string body;
    const Options& o = app.opt;
    // These lines must come before any task line: the reader gives what precedes the first one to
    // the options. They have no delete-excluded setting, hence the false.
    WriteFields(body, o.excludePatterns, false, o.keepVersionsDays, o.versionsCapMb);
    const SpisokZadan& list = app.LisZadan;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const AListZadan& t = *list[i];
        if (!HasSettings(t)) continue;
        body += "task " + Escape(t.Otkuda) + " " + Escape(t.Kuda) + " " +
                std::to_string(PlaceAmongSame(list, i)) + "\n";
        WriteFields(body, t.excludePatterns, t.deleteExcluded, t.keepVersionsDays, t.versionsCapMb);
    }
    if (body.empty()) return body;
    return std::string(kMagic) + " " + std::to_string(kSettingsFileVersion) + "\n" + body;
}

SettingsFileRead DecodeSettingsFile(App& app, std::string_view text) {
    const int version = SettingsFileVersion(text);
    if (version == 0) return SettingsFileRead::NotOurs;
    if (version > kSettingsFileVersion) return SettingsFileRead::Newer;
    ClearSettings(app);
    Options& o = app.opt;
    Fields fields{&o.excludePatterns, nullptr, &o.keepVersionsDays, &o.versionsCapMb};
    std::size_t start = text.find('\n');
    // start stands on the line break before the next line. For a last line without one, end is
    // npos and substr cuts the oversized count at the end of the text.
    while (start != std::string_view::npos && start + 1 < text.size()) {
        const std::size_t end = text.find('\n', start + 1);
        const std::vector<std::string_view> t = Tokens(text.substr(start + 1, end - start - 1));
        start = end;
        if (t.empty() || t[0] != "task") {
            if (fields.patterns) ReadField(fields, t);
            continue;
        }
        AListZadan* task = FindTask(app.LisZadan, t);
        // A record without a matching task sets null pointers, so that its lines are skipped and
        // do not land in the settings of the task before it.
        fields = task ? Fields{&task->excludePatterns, &task->deleteExcluded,
                               &task->keepVersionsDays, &task->versionsCapMb}
                      : Fields{nullptr, nullptr, nullptr, nullptr};
    }
    return SettingsFileRead::Read;
}

}  // namespace zd
