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

TEST(Utf, InvalidBytesBecomeLoneLowSurrogatesAndComeBack) {
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xFF", u"\xDCFF"},
        {"a\xC3", u"a\xDCC3"},                              // truncated sequence
        {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
        EXPECT_EQ(Utf16ToUtf8(c.out), c.in);
    }
    // Every byte value, alone and after a valid character, survives the round trip.
    for (int b = 0; b < 256; ++b) {
        for (const std::string prefix : {"", "ж", "\xE2\x82"}) {
            const std::string s = prefix + static_cast<char>(b) + "x";
            EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s) << b;
            EXPECT_EQ(Utf16Length(s), Utf8ToUtf16(s).size()) << b;
        }
    }
    // Surrogates that stand for no byte are still replaced.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC7F}), "\xEF\xBF\xBD");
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
