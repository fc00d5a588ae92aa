// A small strict JSON reader, enough to read zelvo-sync's output back in tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zd::test {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    bool Has(std::string_view key) const;
    // The member of that name; a null value when there is none.
    const Json& operator[](std::string_view key) const;
    const Json& operator[](std::size_t i) const { return items.at(i); }
    long long Int() const { return static_cast<long long>(number); }
};

// The value that the whole text consists of, or nothing when it is not valid JSON.
std::optional<Json> ParseJson(std::string_view text);

// Each line of text parsed; an invalid line gives nothing.
std::optional<std::vector<Json>> ParseJsonLines(const std::string& text);

}  // namespace zd::test
