/*
 * Parses JSON by recursive descent, with one cursor that the reading functions share and move
 * forward. ParseJson wraps the text in a Reader, whose Value looks at the next character and hands
 * over to the function for that kind; objects and arrays call Value again for their contents. A
 * false result travels straight up and ends the parse, so the cursor need not be put back after a
 * failure. Lookups search the parsed members in order, so the first of two equal keys wins.
 */
#include "tests/cli/json_value.h"

#include <cstdlib>
#include <sstream>

#include "core/utf.h"

namespace zd::test {

namespace {

class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}

    std::optional<Json> Document() {
        Json v;
        if (!Value(v)) return std::nullopt;
        Space();
        if (pos_ != s_.size()) return std::nullopt;
        return v;
    }

  private:
    void Space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool Eat(char c) {
        Space();
        if (pos_ < s_.size() && s_[pos_] == c) return ++pos_, true;
        return false;
    }
    // Leaves the cursor alone on a mismatch, so Value can try one word after another. It skips no
    // spaces, which matters inside a string, where String looks for the second half of a surrogate
    // pair.
    bool Word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    // v must be freshly made: the branches for false and null rely on its default members.
    bool Value(Json& v) {
        Space();
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '{') return Object(v);
        if (c == '[') return Array(v);
        if (c == '"') return v.kind = Json::Kind::String, String(v.text);
        if (Word("true")) return v.kind = Json::Kind::Bool, v.boolean = true, true;
        if (Word("false")) return v.kind = Json::Kind::Bool, true;
        if (Word("null")) return true;
        return Number(v);
    }

    bool Number(Json& v) {
        // strtod needs a terminated string, which a string_view does not promise. It finds the end
        // by itself: "12,3" gives 12 and moves the cursor by 2.
        const std::string rest(s_.substr(pos_, 64));
        char* end = nullptr;
        v.number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return false;
        pos_ += static_cast<std::size_t>(end - rest.c_str());
        v.kind = Json::Kind::Number;
        return true;
    }

    bool Object(Json& v) {
        v.kind = Json::Kind::Object;
        ++pos_;
        if (Eat('}')) return true;
        // A comma must be followed by another member, so {"a":1,} fails at the closing brace.
        do {
            std::string key;
            Json member;
            Space();
            if (pos_ >= s_.size() || s_[pos_] != '"' || !String(key) || !Eat(':') || !Value(member))
                return false;
            v.members.emplace_back(std::move(key), std::move(member));
        } while (Eat(','));
        return Eat('}');
    }

    bool Array(Json& v) {
        v.kind = Json::Kind::Array;
        ++pos_;
        if (Eat(']')) return true;
        do {
            Json item;
            if (!Value(item)) return false;
            v.items.push_back(std::move(item));
        } while (Eat(','));
        return Eat(']');
    }

    bool Hex4(unsigned& cp) {
        if (pos_ + 4 > s_.size()) return false;
        const std::string h(s_.substr(pos_, 4));
        char* end = nullptr;
        cp = static_cast<unsigned>(std::strtoul(h.c_str(), &end, 16));
        pos_ += 4;
        return end == h.c_str() + 4;
    }

    bool String(std::string& out) {
        ++pos_;  // the opening quote
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused here.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            const char e = s_[pos_++];
            const std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const auto k = simple.find(e); k != std::string_view::npos) {
                out += meaning[k];
            } else if (e == 'u') {
                unsigned cp = 0, low = 0;
                if (!Hex4(cp)) return false;
                std::u16string units(1, static_cast<char16_t>(cp));
                if (cp >= 0xD800 && cp < 0xDC00) {
                    // A high half such as d83d needs a low half right behind it; both then go into
                    // one conversion, since neither is a character alone.
                    if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    units += static_cast<char16_t>(low);
                }
                out += Utf16ToUtf8(units);
            } else {
                return false;
            }
        }
        return false;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

bool Json::Has(std::string_view key) const {
    for (const auto& [k, v] : members)
        if (k == key) return true;
    return false;
}

const Json& Json::operator[](std::string_view key) const {
    // Static, so that the returned reference stays valid; looking up a further key in it gives the
    // same null again.
    static const Json kNull;
    for (const auto& [k, v] : members)
        if (k == key) return v;
    return kNull;
}

std::optional<Json> ParseJson(std::string_view text) {
    return Reader(text).Document();
}

std::optional<std::vector<Json>> ParseJsonLines(const std::string& text) {
    std::vector<Json> out;
    std::istringstream in(text);
    std::string line;
    // An empty text gives an empty list, but a blank line fails to parse and discards the lines
    // before it as well.
    while (std::getline(in, line)) {
        auto v = ParseJson(line);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
    }
    return out;
}

}  // namespace zd::test
