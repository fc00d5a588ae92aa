/*
 * Writes a finished history entry as one line of JSON and parses such a line back. Writing
 * concatenates the members in a fixed order; reading is recursive descent, with ReadObject walking
 * the members and handing each name to a callback that must consume the value. The parsing
 * functions share one Reader and its position, and a failure in any of them travels up as a false
 * or empty result, so a line is taken whole or not at all. Members may come in any order.
 */
#include "core/journal_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/json_string.h"
#include "core/utf.h"

namespace zd {

namespace {

// A text of the journal: a byte of a path that is not UTF-8 travels as \udcNN, which Reader
// turns back into the byte.
std::string Text(std::string_view s) {
    return JsonString(s, StrayBytes::Surrogate);
}

// Seventeen significant digits let a finite double come back bit for bit; the longest such text is
// 24 characters, so buf holds it.
void PutNumber(std::string& out, double v) {
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
    out.append(buf, static_cast<std::size_t>(n));
}

// A reader of the few shapes the journal writes: objects, one array of objects, strings and
// numbers. Any other input fails.
class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Skips blanks first and moves past c only when it is there, so a failed Eat can be followed
    // by a try for another character.
    bool Eat(char c) {
        Space();
        if (i_ >= s_.size() || s_[i_] != c) return false;
        ++i_;
        return true;
    }
    bool AtEnd() {
        Space();
        return i_ == s_.size();
    }
    bool Peek(char c) {
        Space();
        return i_ < s_.size() && s_[i_] == c;
    }

    std::optional<std::string> String() {
        if (!Eat('"')) return std::nullopt;
        std::string out;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return out;
            // Raw control characters are refused; the writer escapes them.
            if (static_cast<std::uint8_t>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return std::nullopt;
            const char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u':
                    if (!Unicode(out)) return std::nullopt;
                    break;
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<double> Number() {
        Space();
        double v = 0;
        const auto [end, ec] = std::from_chars(s_.data() + i_, s_.data() + s_.size(), v);
        // from_chars also reads "inf" and "nan", which are not JSON, hence the finite test.
        if (ec != std::errc{} || !std::isfinite(v)) return std::nullopt;
        i_ = static_cast<std::size_t>(end - s_.data());
        return v;
    }

  private:
    void Space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r'))
            ++i_;
    }

    std::optional<unsigned> Hex4() {
        if (s_.size() - i_ < 4) return std::nullopt;
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, v, 16);
        // from_chars stops quietly at a non-digit: "12g4" would give 0x12 without the check that
        // all four were used.
        if (ec != std::errc{} || end != s_.data() + i_ + 4) return std::nullopt;
        i_ += 4;
        return v;
    }

    bool Unicode(std::string& out) {
        const auto v = Hex4();
        if (!v) return false;
        if (*v >= 0xDC80 && *v <= 0xDCFF) {  // a byte of a path that is not UTF-8
            out += static_cast<char>(*v - 0xDC00);
            return true;
        }
        if (*v >= 0xD800 && *v <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
            i_ += 2;
            const auto low = Hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
            AppendUtf8(out, 0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00));
            return true;
        }
        // A high half without a partner and the low halves outside DC80 to DCFF end here.
        if (*v >= 0xD800 && *v <= 0xDFFF) return false;
        AppendUtf8(out, *v);
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// Calls field(name) for each member of an object; field reads the value and says whether it
// could.
template <typename Field>
bool ReadObject(Reader& r, Field field) {
    if (!r.Eat('{')) return false;
    if (r.Eat('}')) return true;
    // After a comma a name must follow, so a trailing comma fails.
    do {
        const auto name = r.String();
        if (!name || !r.Eat(':') || !field(*name)) return false;
    } while (r.Eat(','));
    return r.Eat('}');
}

bool ReadFailures(Reader& r, SpisokSboev& out) {
    if (!r.Eat('[')) return false;
    if (r.Eat(']')) return true;
    do {
        FailedOp op;
        const bool ok = ReadObject(r, [&](const std::string& name) {
            std::string* target = name == "path"    ? &op.path
                                  : name == "op"    ? &op.op
                                  : name == "error" ? &op.error
                                                    : nullptr;
            const auto v = r.String();
            // Unknown names are read and dropped; a name given twice keeps its last value.
            if (v && target) *target = *v;
            return v.has_value();
        });
        if (!ok) return false;
        out.push_back(std::move(op));
    } while (r.Eat(','));
    return r.Eat(']');
}

}  // namespace

std::string StrokaZhurnala(const AListZadany& e, long pid) {
    std::string out = "{\"pid\":" + std::to_string(pid) + ",\"dt\":";
    PutNumber(out, e.DT);
    out += ",\"seconds\":";
    // Days become seconds rounded to the millisecond: 12.3456 is written as 12.346. Any negative
    // duration becomes -1, which the reader keeps as is.
    PutNumber(out, e.Vrem < 0 ? -1.0 : std::round(e.Vrem * kSecPerDay * 1000) / 1000);
    out += ",\"size\":" + std::to_string(e.Size) + ",\"text\":";
    out += Text(e.Puti);
    out += ",\"source\":";
    out += Text(e.Otkuda);
    out += ",\"dest\":";
    out += Text(e.Kuda);
    out += ",\"failed\":[";
    const std::size_t n = std::min(e.Sboi.size(), kZhurnalMaxSboev);
    for (std::size_t i = 0; i < n; ++i) {
        out += i ? ",{\"path\":" : "{\"path\":";
        out += Text(e.Sboi[i].path);
        out += ",\"op\":";
        out += Text(e.Sboi[i].op);
        out += ",\"error\":";
        out += Text(e.Sboi[i].error);
        out += '}';
    }
    out += "]}";
    return out;
}

std::optional<ZapisZhurnala> RazobratStroku(std::string_view line) {
    Reader r(line);
    ZapisZhurnala z;
    AListZadany& e = z.entry;
    bool haveDt = false;
    const bool ok = ReadObject(r, [&](const std::string& name) {
        // The list is recognised by its name; the remaining values are told apart by their first
        // character, and a value of the wrong kind for its name is read and ignored.
        if (name == "failed") return ReadFailures(r, e.Sboi);
        if (r.Peek('"')) {
            std::string* target = name == "text"     ? &e.Puti
                                  : name == "source" ? &e.Otkuda
                                  : name == "dest"   ? &e.Kuda
                                                     : nullptr;
            const auto v = r.String();
            if (v && target) *target = *v;
            return v.has_value();
        }
        const auto v = r.Number();
        if (!v) return false;
        if (name == "pid") z.pid = static_cast<long>(*v);
        if (name == "dt") e.DT = *v, haveDt = true;
        if (name == "seconds") e.Vrem = *v < 0 ? -1.0 : *v / kSecPerDay;
        if (name == "size") e.Size = static_cast<std::int64_t>(*v);
        return true;
    });
    // A line cut off lacks its closing brace and fails in ReadObject. Beyond that only dt is
    // required: other missing members keep the defaults of z, and text after the object is
    // refused.
    if (!ok || !haveDt || !r.AtEnd()) return std::nullopt;
    return z;
}

}  // namespace zd
