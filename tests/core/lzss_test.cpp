#include "core/lzss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every width our compressor writes gives a shortest match of 3.
constexpr std::uint32_t kMin = 3;

struct Token {
    bool match;
    std::uint32_t value;  // the literal byte, or the match offset
    std::uint32_t len;
    bool operator==(const Token&) const = default;
};
Token Lit(std::uint32_t c) {
    return {false, c, 0};
}
Token Match(std::uint32_t offset, std::uint32_t len) {
    return {true, offset, len};
}

struct Packed {
    int rc;
    std::uint32_t size;  // 0xDEADBEEF unless Compress stored a length
    Bytes out;           // the whole nDataSize-byte output buffer, 0xEE where unwritten
    Bytes Stream() const { return Bytes(out.begin(), out.begin() + size); }
};

Packed Pack(const Bytes& in, std::uint32_t level) {
    Packed p{0, 0xDEADBEEF, Bytes(in.size(), 0xEE)};
    HS_LZSS_Compress c;
    p.rc =
        c.Compress(in.data(), p.out.data(), static_cast<std::uint32_t>(in.size()), &p.size, level);
    return p;
}

struct Unpacked {
    int rc;
    Bytes data;
};

// Decodes the first len bytes of a stream from their own exact-size copy into a buffer of exactly
// the announced length, so that ASan sees any read or write past either end.
Unpacked Unpack(const Bytes& stream, std::size_t len) {
    const Bytes in(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(len));
    const auto n = static_cast<std::uint32_t>(len);
    HS_LZSS_Uncompress u;
    std::uint32_t size = 0;
    if (u.GetUncompressedSize(in.data(), n, &size) != 0) size = 0;
    Unpacked r{0, Bytes(size)};
    r.rc = u.Uncompress(in.data(), n, r.data.data());
    return r;
}
Unpacked Unpack(const Bytes& stream) {
    return Unpack(stream, stream.size());
}

// Reads the tokens of a stream we compressed, independently of the decoder.
std::vector<Token> Tokens(const Bytes& s) {
    std::size_t bit = 0;
    auto read = [&](std::uint32_t n) {
        std::uint32_t v = 0;
        for (; n > 0; --n, ++bit) {
            v = v << 1 | (static_cast<std::uint32_t>(s.at(bit / 8)) >> (7 - bit % 8) & 1u);
        }
        return v;
    };
    read(32);
    const std::uint32_t length = read(32), windowBits = read(8), lenBits = read(8);
    std::vector<Token> tokens;
    for (std::uint32_t produced = 0; produced < length;) {
        if (read(1) == 0) {
            tokens.push_back(Lit(read(8)));
            ++produced;
        } else {
            const std::uint32_t offset = read(windowBits) + kMin;
            tokens.push_back(Match(offset, read(lenBits) + kMin));
            produced += tokens.back().len;
        }
    }
    return tokens;
}

// The token that starts at output position pos; a token matching nothing when none does.
Token TokenAt(const std::vector<Token>& tokens, std::uint32_t pos) {
    std::uint32_t at = 0;
    for (const Token& t : tokens) {
        if (at == pos) return t;
        at += t.match ? t.len : 1;
    }
    return {true, 0, 0};
}

// Builds a stream by hand: header, the given bit fields (value, width) and the end marker.
Bytes Craft(std::uint32_t length, std::uint32_t windowBits, std::uint32_t lenBits,
            const std::vector<std::pair<std::uint32_t, std::uint32_t>>& fields) {
    std::vector<bool> bits;
    auto put = [&](std::uint32_t v, std::uint32_t n) {
        while (n-- > 0)
            bits.push_back((v >> n) & 1u);
    };
    for (const char c : std::string("LZSS"))
        put(static_cast<std::uint8_t>(c), 8);
    put(length, 32);
    put(windowBits, 8);
    put(lenBits, 8);
    for (const auto& [v, n] : fields)
        put(v, n);
    put(0, 16);
    while (bits.size() % 16 != 0)
        bits.push_back(false);
    Bytes out(bits.size() / 8);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i]) out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | (0x80u >> (i % 8)));
    }
    return out;
}

Bytes Repeat(std::size_t n, std::uint8_t c) {
    return Bytes(n, c);
}

Bytes Counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i);
    return b;
}

Bytes Cycle(std::size_t n, const std::string& pattern) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
    return b;
}

TEST(Lzss, CompressesOnlyWhenTheOutputStaysWellBelowTheInput) {
    std::mt19937 rng(7);
    Bytes noise(1000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(rng());
    // No 32-byte input can compress: offsets start at 3 and a match is never longer than its
    // offset, so the tokens before the last step always reach the 16-byte limit. "ABC" repeated
    // is the best case; it gets through from 35 bytes on.
    const std::vector<std::pair<Bytes, int>> cases = {
        {Repeat(31, 'A'), 1},
        {Repeat(32, 'A'), 1},
        {Cycle(34, "ABC"), 1},
        {Cycle(35, "ABC"), 0},
        {Counting(256), 1},
        {Counting(512), 0},
        {noise, 1},
    };
    for (const auto& [in, rc] : cases) {
        for (std::uint32_t level : {0u, 4u}) {
            const Packed p = Pack(in, level);
            ASSERT_EQ(p.rc, rc) << in.size() << ' ' << level;
            if (rc == 0) {
                EXPECT_EQ(Unpack(p.Stream()).data, in);
            } else {
                EXPECT_EQ(p.size, 0xDEADBEEF);
            }
            if (in.size() < 32) {
                EXPECT_EQ(p.out, Repeat(in.size(), 0xEE));
            }
        }
    }
}

TEST(Lzss, FortyEqualBytesGiveTheKnownStream) {
    const Packed p = Pack(Repeat(40, 'A'), 4);
    ASSERT_EQ(p.rc, 0);
    const Bytes expected = {0x4C, 0x5A, 0x53, 0x53, 0x00, 0x00, 0x00, 0x28, 0x0E, 0x04,
                            0x20, 0x90, 0x48, 0x30, 0x00, 0x00, 0x83, 0x00, 0x11, 0x08,
                            0x30, 0x03, 0x32, 0x00, 0xDB, 0x80, 0x00, 0x00};
    EXPECT_EQ(p.Stream(), expected);
    const std::vector<Token> tokens = {Lit('A'),    Lit('A'), Lit('A'),      Match(3, 3),  Lit('A'),
                                       Match(7, 7), Lit('A'), Match(15, 15), Match(30, 10)};
    EXPECT_EQ(Tokens(p.Stream()), tokens);
}

TEST(Lzss, HeaderCarriesLengthAndLevelWidths) {
    Bytes in(1000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>("abcab"[i % 5]);
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> levels = {
        {0, 10}, {1, 13}, {2, 13}, {3, 14}, {4, 14}, {5, 10}, {0xFFFFFFFF, 10}};
    for (const auto& [level, windowBits] : levels) {
        const Packed p = Pack(in, level);
        ASSERT_EQ(p.rc, 0) << level;
        const Bytes header(p.out.begin(), p.out.begin() + 10);
        EXPECT_EQ(header, (Bytes{0x4C, 0x5A, 0x53, 0x53, 0x00, 0x00, 0x03, 0xE8, windowBits, 0x04}))
            << level;
        EXPECT_EQ(Unpack(p.Stream()).data, in) << level;
    }
}

TEST(Lzss, RepeatedBlockOfAllByteValuesBecomesMatches) {
    Bytes in = Counting(512);
    const Packed p = Pack(in, 4);
    ASSERT_EQ(p.rc, 0);
    std::vector<Token> expected;
    for (std::uint32_t c = 0; c < 256; ++c)
        expected.push_back(Lit(c));
    for (int i = 0; i < 14; ++i)
        expected.push_back(Match(256, 18));
    expected.push_back(Match(256, 4));
    EXPECT_EQ(Tokens(p.Stream()), expected);
    // 80 header bits, 256 literals, 15 matches and the 16-bit end marker: 2685 bits.
    EXPECT_EQ(p.size, 336u);
}

// A block of 18 distinct bytes repeats exactly at the largest offset, or one byte further.
TEST(Lzss, MatchesReachExactlyToTheWindowEdge) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> windows = {
        {0, 1026}, {1, 8194}, {2, 8194}, {3, 16386}, {4, 16386}};
    for (const auto& [level, window] : windows) {
        for (const std::uint32_t distance : {window, window + 1}) {
            Bytes in(distance + 18);
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i] = static_cast<std::uint8_t>(i % 7);
            for (std::uint32_t k = 0; k < 18; ++k) {
                in[k] = in[distance + k] = static_cast<std::uint8_t>(0x80 + k * 5);
            }
            const Packed p = Pack(in, level);
            ASSERT_EQ(p.rc, 0);
            const auto tokens = Tokens(p.Stream());
            if (distance == window) {
                EXPECT_EQ(TokenAt(tokens, distance), Match(window, 18)) << level;
            } else {
                for (auto t = tokens.end() - 18; t != tokens.end(); ++t) {
                    EXPECT_FALSE(t->match) << level;
                }
            }
            EXPECT_EQ(Unpack(p.Stream()).data, in) << level;
        }
    }
}

// "ABC" + 15 bytes, then decoys: a three-byte prefix + one byte each, then the first 18 bytes
// again. The chain of "ABC" keeps chain limit + 1 positions; one decoy more pushes out the first
// occurrence. "!W " hashes like "ABC", so its decoys land in the same chain.
TEST(Lzss, FullChainGivesUpItsOldestPosition) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> limits = {
        {0, 2}, {1, 8}, {2, 16}, {3, 32}, {4, 128}};
    const std::string head = "ABCdefghijklmnopqr";
    for (const std::string prefix : {"ABC", "!W "}) {
        Bytes decoyBytes;
        for (int c = 1; c < 256; ++c) {
            if ((head + prefix).find(static_cast<char>(c)) == std::string::npos) {
                decoyBytes.push_back(static_cast<std::uint8_t>(c));
            }
        }
        for (const auto& [level, limit] : limits) {
            for (const std::uint32_t decoys : {limit, limit + 1}) {
                Bytes in(head.begin(), head.end());
                for (std::uint32_t i = 0; i < decoys; ++i) {
                    in.insert(in.end(), prefix.begin(), prefix.end());
                    in.push_back(decoyBytes.at(i));
                }
                const auto repeatAt = static_cast<std::uint32_t>(in.size());
                in.insert(in.end(), head.begin(), head.end());
                in.resize(in.size() + 200, 0);  // makes the short cases compressible
                const Packed p = Pack(in, level);
                ASSERT_EQ(p.rc, 0);
                const Token t = TokenAt(Tokens(p.Stream()), repeatAt);
                EXPECT_EQ(t == Match(repeatAt, 18), decoys == limit) << prefix << ' ' << level;
                EXPECT_EQ(Unpack(p.Stream()).data, in) << level;
            }
        }
    }
}

Bytes Generate(int kind, std::size_t n, std::mt19937& rng) {
    Bytes b;
    b.reserve(n);
    static const char* const kWords[] = {"mirror ", "folder ", "file ",   "copy ",
                                         "the ",    "data ",   "zelvo\n", "sync "};
    while (b.size() < n) {
        switch (kind) {
            case 0:  // noise
                b.push_back(static_cast<std::uint8_t>(rng()));
                break;
            case 1:  // text
                for (const char* w = kWords[rng() % 8]; *w != 0; ++w) {
                    b.push_back(static_cast<std::uint8_t>(*w));
                }
                break;
            case 2:  // runs
                b.insert(b.end(), 1 + rng() % 300, static_cast<std::uint8_t>(rng() % 4));
                break;
            default:  // records: a counter, a few constant bytes and a little noise
                for (int k = 0; k < 4; ++k)
                    b.push_back(static_cast<std::uint8_t>(b.size() >> 6));
                b.insert(b.end(), {0, 0, 0x10, 0xFF, static_cast<std::uint8_t>(rng() % 3)});
                break;
        }
    }
    b.resize(n);
    return b;
}

TEST(Lzss, RoundTripsAtEveryLevel) {
    std::mt19937 rng(12345);
    for (const std::size_t n : {32u, 33u, 64u, 257u, 1000u, 4097u, 20011u, 70000u, 200000u}) {
        for (int kind = 0; kind < 4; ++kind) {
            const Bytes in = Generate(kind, n, rng);
            for (std::uint32_t level = 0; level <= 5; ++level) {
                const Packed p = Pack(in, level);
                if (kind != 0 && n >= 1000) {
                    EXPECT_EQ(p.rc, 0) << kind << ' ' << n << ' ' << level;
                }
                if (p.rc != 0) continue;
                EXPECT_EQ(p.size % 2, 0u);
                ASSERT_LE(p.size, n);
                const Unpacked u = Unpack(p.Stream());
                ASSERT_EQ(u.rc, 0);
                ASSERT_EQ(u.data, in) << kind << ' ' << n << ' ' << level;
            }
        }
    }
}

TEST(Lzss, ReadsAnnouncedSize) {
    const Bytes ok = {'L', 'Z', 'S', 'S', 0x12, 0x34, 0x56, 0x78};
    HS_LZSS_Uncompress u;
    std::uint32_t size = 0;
    EXPECT_EQ(u.GetUncompressedSize(ok.data(), 8, &size), 0);
    EXPECT_EQ(size, 0x12345678u);
    EXPECT_NE(u.GetUncompressedSize(ok.data(), 7, &size), 0);
    const Bytes bad = {'L', 'Z', 'S', 's', 0, 0, 0, 1};
    EXPECT_NE(u.GetUncompressedSize(bad.data(), 8, &size), 0);
}

// Streams another writer could produce: other widths change the fields and the shortest match.
TEST(Lzss, DecodesStreamsWithOtherWidths) {
    struct Case {
        Bytes stream;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // 16 + 16 bits: shortest match 4; offset 4, length 6 overlaps its own output.
        {Craft(10, 16, 16,
               {{0, 1},
                {'a', 8},
                {0, 1},
                {'b', 8},
                {0, 1},
                {'c', 8},
                {0, 1},
                {'d', 8},
                {1, 1},
                {0, 16},
                {2, 16}}),
         "abcdabcdab"},
        // Zero-width fields: every match is offset 3, length 3.
        {Craft(6, 0, 0, {{0, 1}, {'x', 8}, {0, 1}, {'y', 8}, {0, 1}, {'z', 8}, {1, 1}}), "xyzxyz"},
        {Craft(0, 14, 4, {}), ""},
    };
    for (const auto& c : cases) {
        const Unpacked u = Unpack(c.stream);
        EXPECT_EQ(u.rc, 0) << c.expected;
        EXPECT_EQ(std::string(u.data.begin(), u.data.end()), c.expected);
    }
}

TEST(Lzss, RejectsDamagedStreams) {
    Bytes badMagic = Craft(1, 14, 4, {{0, 1}, {'a', 8}});
    badMagic[1] = 'X';
    const Bytes headerOnly = Craft(1, 14, 4, {});
    Bytes oddTail = headerOnly;
    oddTail.resize(11);  // the literal's first byte is there, the rest of its unit is not
    oddTail[10] = 0x30;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"bad magic", badMagic},
        {"window bits 17", Craft(1, 17, 4, {{0, 1}, {'a', 8}})},
        {"length bits 17", Craft(1, 14, 17, {{0, 1}, {'a', 8}})},
        {"header only", Bytes(headerOnly.begin(), headerOnly.begin() + 10)},
        {"odd final byte", oddTail},
        {"match before the start", Craft(3, 14, 4, {{1, 1}, {0, 14}, {0, 4}})},
        {"match one byte too far back",
         Craft(6, 14, 4, {{0, 1}, {'a', 8}, {0, 1}, {'b', 8}, {1, 1}, {0, 14}, {0, 4}})},
        {"match past the announced end",
         Craft(5, 14, 4,
               {{0, 1}, {'a', 8}, {0, 1}, {'b', 8}, {0, 1}, {'c', 8}, {1, 1}, {0, 14}, {0, 4}})},
    };
    for (const auto& [name, stream] : cases)
        EXPECT_NE(Unpack(stream).rc, 0) << name;
}

TEST(Lzss, TruncatedStreamFailsUntilItsTokensAreComplete) {
    std::mt19937 rng(99);
    const Bytes in = Generate(1, 3000, rng);
    const Bytes stream = Pack(in, 4).Stream();
    ASSERT_FALSE(stream.empty());
    std::size_t firstGood = stream.size() + 1;
    for (std::size_t len = 0; len <= stream.size(); ++len) {
        const Unpacked u = Unpack(stream, len);
        if (u.rc == 0) {
            firstGood = std::min(firstGood, len);
            EXPECT_EQ(u.data, in) << len;
        } else {
            EXPECT_LT(len, firstGood) << "failed after a shorter prefix succeeded";
        }
    }
    // The end marker and the padding are never read, so the last unit is not needed.
    EXPECT_LE(firstGood, stream.size() - 2);
    EXPECT_EQ(firstGood % 2, 0u);
}

TEST(Lzss, FlippedBitsNeverBreakTheDecoder) {
    std::mt19937 rng(5);
    for (const int kind : {1, 2, 3}) {
        const Bytes in = Generate(kind, 700, rng);
        const Bytes stream = Pack(in, kind == 2 ? 0 : 4).Stream();
        ASSERT_FALSE(stream.empty());
        for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
            if (bit / 8 >= 4 && bit / 8 < 6) continue;  // keep announced lengths small
            Bytes damaged = stream;
            damaged[bit / 8] = static_cast<std::uint8_t>(damaged[bit / 8] ^ (0x80u >> (bit % 8)));
            // Anything may come out, as long as nothing is touched out of bounds; a bad magic or
            // a width above 16 is always refused.
            const int rc = Unpack(damaged).rc;
            if (bit < 32 || damaged[8] > 16 || damaged[9] > 16) {
                EXPECT_NE(rc, 0) << bit;
            }
        }
    }
}

}  // namespace
}  // namespace zd
