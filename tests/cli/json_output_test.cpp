// The --json output: the counts of each task, and paths that are not valid UTF-8.
#include "cli/json_text.h"
#include "core/strtab.h"
#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

using JsonOutputTest = CliTest;

// Checks the JSON output from the counts of a run down to single bytes. A tree with one same, one
// new, one changed and one extra file is mirrored twice, and a shared helper compares the pairs of
// file count and byte total. The other tests take a path with stray bytes through a whole run,
// then feed the escaping function directly.
void ExpectPair(const Json& pair, long long files, long long bytes) {
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair.at(0).get<long long>(), files);
    EXPECT_EQ(pair.at(1).get<long long>(), bytes);
}

TEST_F(JsonOutputTest, CountsWhatWasFoundAndWhatWasDone) {
    tmp.Write("src/same.txt", "same");
    tmp.Write("src/new.txt", "new");
    tmp.Write("src/changed.txt", "after");
    tmp.Write("dst/src/same.txt", "same");
    tmp.Write("dst/src/changed.txt", "before!");
    tmp.Write("dst/src/extra.txt", "gone");
    for (const char* f : {"src/same.txt", "dst/src/same.txt"})
        tmp.SetMtime(f, 1600000000);
    tmp.SetMtime("dst/src/changed.txt", 1500000000);

    const auto first = RunJson({src, dst});
    ASSERT_EQ(first.size(), 1u);
    const Json& t = first[0];
    EXPECT_EQ(t.at("source").get<std::string>(), src);
    EXPECT_EQ(t.at("dest").get<std::string>(), dst);
    EXPECT_EQ(t.at("copy").get<std::string>(), copy);
    // Bytes are the lengths of the contents: 4 for "gone", 3 for "new". A changed file counts with
    // the source's 5 bytes, not the 7 it replaces.
    ExpectPair(t.at("found").at("extra"), 1, 4);
    ExpectPair(t.at("found").at("new"), 1, 3);
    ExpectPair(t.at("found").at("changed"), 1, 5);
    ExpectPair(t.at("done").at("deleted"), 1, 4);
    ExpectPair(t.at("done").at("added"), 1, 3);
    ExpectPair(t.at("done").at("replaced"), 1, 5);
    EXPECT_TRUE(t.at("failed").empty());
    EXPECT_TRUE(t.at("failed").is_array());
    EXPECT_GE(t.at("seconds").get<double>(), 0);
    EXPECT_FALSE(t.at("interrupted").get<bool>());
    // rfind from position 0 can match just at the start, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(t.at("result").get<std::string>().rfind(src + "  ->  " + dst, 0), 0u);

    const auto second = RunJson({src, dst});
    ASSERT_EQ(second.size(), 1u);
    for (const char* kind : {"extra", "new", "changed"})
        ExpectPair(second[0].at("found").at(kind), 0, 0);
    EXPECT_EQ(second[0].at("result").get<std::string>(),
              src + "  ->  " + dst + "  -  " + BuiltinTable(0)[131]);
}

TEST_F(JsonOutputTest, PathsThatAreNotUtf8SurviveEscaped) {
    const std::string name = "s\xff\\x\xd0";  // two stray bytes and a backslash
    tmp.Write(name + "/file", "data");
    const auto out = RunJson({tmp / name, dst});
    ASSERT_EQ(out.size(), 1u);
    // The name's own backslash is doubled, which keeps the x after it from reading as a byte
    // escape.
    EXPECT_EQ(out[0].at("source").get<std::string>(), tmp.path() + "/s\\xff\\\\x\\xd0");
    EXPECT_EQ(out[0].at("copy").get<std::string>(), dst + "/s\\xff\\\\x\\xd0");
    EXPECT_EQ(ReadFile(dst + "/" + name + "/file"), "data");
}

TEST(JsonStringTest, EscapesByTheDocumentedRule) {
    struct Case {
        std::string in, out;
    };
    // Two layers are at work: a stray byte becomes the four characters \xff, whose backslash JSON
    // then doubles, while a plain backslash is doubled twice and ends as four. The case with a
    // null byte passes its length, 14, or the string would end at that byte.
    const Case cases[] = {
        {"plain/path", R"("plain/path")"},
        {"quote\" tab\t nl\n", R"("quote\" tab\t nl\n")"},
        {std::string("nul\0bell\a del\x7f", 14), R"("nul\u0000bell\u0007 del\u007f")"},
        {"back\\slash", R"("back\\\\slash")"},
        {"\xd0\xbf\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xd0\xbf\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"\xff", R"("\\xff")"},
        {"\xc0\x80", R"("\\xc0\\x80")"},                    // overlong
        {"\xed\xa0\x80", R"("\\xed\\xa0\\x80")"},           // surrogate
        {"\xf4\x90\x80\x80", R"("\\xf4\\x90\\x80\\x80")"},  // past U+10FFFF
        {"\xe2\x82", R"("\\xe2\\x82")"},                    // cut short
        {"\xe2\x82x", R"("\\xe2\\x82x")"},
    };
    for (const Case& c : cases) {
        const std::string json = cli::JsonString(c.in);
        EXPECT_EQ(json, c.out);
        EXPECT_TRUE(Json::accept(json)) << json;
    }
}

}  // namespace
}  // namespace zd::test
