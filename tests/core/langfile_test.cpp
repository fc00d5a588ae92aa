/*
 * Checks how language file bytes are split into UTF-8 lines, how the first unusable line is found,
 * and how a file is loaded from disk. Le turns literals into file bytes, which go straight to the
 * splitter or through a temporary file to the loader. The last test loads the shipped table and
 * then reads the same file raw, because the split lines no longer show which breaks ended them.
 */
#include "core/langfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/strtab.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

// UTF-16LE bytes of a text, optionally after a byte-order mark.
std::vector<std::uint8_t> Le(std::u16string_view text, bool bom = false) {
    std::vector<std::uint8_t> out;
    if (bom) out = {0xFF, 0xFE};
    for (const char16_t c : text) {
        // Low byte first whatever the host's byte order: U+041C becomes 1C 04.
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Lines lines;
};

TEST(LangFile, SplitsLines) {
    // Six units make 12 bytes; the 0x41 added below is half a unit and must not become a
    // character.
    std::vector<std::uint8_t> odd = Le(u"ab\r\ncd");
    odd.push_back(0x41);
    const SplitCase cases[] = {
        {"empty", {}, {}},
        {"only the mark", {0xFF, 0xFE}, {}},
        {"one byte", {0x41}, {}},
        {"no final break", Le(u"one\r\ntwo"), {"one", "two"}},
        {"final CR LF adds nothing", Le(u"one\r\ntwo\r\n", true), {"one", "two"}},
        {"lone CR and lone LF", Le(u"a\rb\nc"), {"a", "b", "c"}},
        {"LF CR is two breaks", Le(u"a\n\rb"), {"a", "", "b"}},
        {"CR CR gives an empty line", Le(u"a\r\r"), {"a", ""}},
        {"empty lines kept", Le(u"\r\n\r\nx"), {"", "", "x"}},
        {"mark only at the start", Le(u"\xFEFFx", true), {"\xEF\xBB\xBFx"}},
        {"Cyrillic", Le(u"Мова\r\nЯзык", true), {"Мова", "Язык"}},
        {"odd last byte ignored", odd, {"ab", "cd"}},
        {"unpaired surrogate", Le(u"a\xD800z"), {"a\xEF\xBF\xBDz"}},
        {"NUL is a character", Le(std::u16string(u"a\0b", 3)), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LangFileLines(c.bytes), c.lines) << c.name;
    }
}

TEST(LangFile, FirstBadLine) {
    const std::string max(kLangLineMax, 'x');
    const std::string tooLong(kLangLineMax + 1, 'x');
    // 90 pairs of surrogates: 180 units in 90 characters.
    std::string pairs;
    // Each pair is four UTF-8 bytes but two units, so these 360 bytes still fit, while one more
    // "x" does not.
    for (int i = 0; i < 90; ++i)
        pairs += "\xF0\x9F\x98\x80";
    const struct {
        Lines lines;
        std::size_t bad;
    } cases[] = {
        {{}, 0},
        {{"a", max, "b"}, 0},
        {{pairs}, 0},
        {{pairs + "x"}, 1},
        {{"a", "", "b"}, 2},
        {{"a", "b", tooLong, ""}, 3},
        {{std::string(kLangLineMax, '\xD0')}, 0},  // invalid bytes: one unit each
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstBadLangLine(c.lines), c.bad) << ::testing::PrintToString(c.lines.size());
    }
}

TEST(LangFile, LoadsFromDisk) {
    test::TempDir dir;
    const auto bytes = Le(u"Language\r\nЯзык\r\n", true);
    dir.Write("x.lng", std::string(bytes.begin(), bytes.end()));
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(LoadLangFile(dir / "x.lng"), (Lines{"Language", "Язык"}));
    EXPECT_EQ(LoadLangFile(dir / "missing.lng"), std::nullopt);
    // A pipe is not read (the read would wait for a writer).
    ASSERT_EQ(::mkfifo((dir / "pipe.lng").c_str(), 0600), 0);
    EXPECT_EQ(LoadLangFile(dir / "pipe.lng"), std::nullopt);
}

// The translation shipped with the program: a complete table in the file format.
TEST(LangFile, ShippedEnglishIsComplete) {
    const auto path = std::filesystem::path(ZD_SOURCE_DIR) / "lang" / "English.lng";
    const auto lines = LoadLangFile(path.string());
    ASSERT_TRUE(lines) << path;
    ASSERT_EQ(lines->size(), static_cast<std::size_t>(kStrTabSize));
    EXPECT_EQ(lines->front(), "English");
    EXPECT_EQ(FirstBadLangLine(*lines), 0u);

    std::ifstream in(path, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Room for the mark and one CR LF; it also keeps raw.size() - 4 below from wrapping round.
    ASSERT_GE(raw.size(), 6u);
    EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE");
    const std::string crlf("\r\0\n\0", 4);
    int breaks = 0;
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
        // Both bytes count: U+0D0A is stored as 0A 0D and is no break, as its high byte is not
        // zero.
        if (raw[i + 1] != 0 || (raw[i] != '\r' && raw[i] != '\n')) continue;
        ASSERT_EQ(raw.compare(i, 4, crlf), 0) << "lone break at byte " << i;
        ++breaks;
        // Together with the loop's own step this passes all four bytes, so the LF is not taken for
        // a lone break.
        i += 2;
    }
    EXPECT_EQ(breaks, kStrTabSize);
    EXPECT_EQ(raw.substr(raw.size() - 4), crlf);
}

}  // namespace
}  // namespace zd
