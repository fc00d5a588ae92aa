#include "core/utf.h"

#include <gtest/gtest.h>

namespace zd {
namespace {

TEST(Utf, RoundTripsBmpAndSurrogatePairs) {
    for (const std::string s : {"", "abc", "Синхронизация", "😀 x 😀", "日本語"}) {
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    }
    EXPECT_EQ(Utf8ToUtf16("😀"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},                              // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
}

TEST(Utf, LengthAndLeftCountUtf16Units) {
    EXPECT_EQ(Utf16Length("жук"), 3u);
    EXPECT_EQ(Utf16Length("a😀"), 3u);
    EXPECT_EQ(Utf8Left("жук", 2), "жу");
    EXPECT_EQ(Utf8Left("a😀b", 2), "a");  // never half a pair
    EXPECT_EQ(Utf8Left("abc", 10), "abc");
}

}  // namespace
}  // namespace zd
