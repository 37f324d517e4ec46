/*
 * Tests conversion in both directions between UTF-8 and the one-byte CP1250 code page. The
 * program's own texts must map one code point to one byte with no question marks and come back
 * unchanged. Code points without a CP1250 byte, and each bad UTF-8 byte, become a single '?', and
 * the five undefined bytes decode to '?'. The functions are also run from four threads at once.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

// Texts the program itself writes to files and to brains.
const std::vector<std::string> kCzechTexts = {
    "Hráč 3",
    "Korvane - organizátor turnaje AI v piškvorkách",
    "Sem se zapisují Errors",
    "Začínat střídavě",
    "Značky kreslit",
    "přesně",
    "Počet partií",
    "Výsledky",
    "Zahájení",
    "INFO folder C:\\Documents and Settings\\All Users\\Data aplikací",
};

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which equals the number of
// code points in valid UTF-8.
size_t CodePointCount(const std::string& utf8)
{
    size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

TEST(CodePage, CzechTextsRoundTripWithOneBytePerCharacter)
{
    for (const std::string& text : kCzechTexts) {
        SCOPED_TRACE(text);
        std::string bytes = Utf8ToCp1250(text);
        EXPECT_EQ(bytes.size(), CodePointCount(text));
        // None of these texts contains a question mark, so finding one means a character failed to
        // map.
        EXPECT_EQ(bytes.find('?'), std::string::npos);
        EXPECT_EQ(Cp1250ToUtf8(bytes), text);
    }
    EXPECT_EQ(Utf8ToCp1250("Hráč 3"), "Hr\xE1\xE8 3");
    EXPECT_EQ(Utf8ToCp1250("Začínat střídavě"), "Za\xE8\xEDnat st\xF8\xED\x64\x61v\xEC");
    EXPECT_EQ(Utf8ToCp1250(kCzechTexts.back()).back(), '\xED');
}

TEST(CodePage, EachCharacterWithoutAByteAndEachBadByteBecomesOneQuestionMark)
{
    struct Case {
        std::string utf8;
        std::string cp1250;
    };
    // In the invalid cases each byte gives its own '?': two for the overlong pair, three for the
    // surrogate and two for the cut three-byte sequence. An embedded NUL passes through, so the
    // length is not taken from a terminator.
    const std::vector<Case> cases = {
        { "€", "\x80" },
        { "日本", "??" },
        { "✓", "?" },
        { "a✓b", "a?b" },
        { "č✓č", "\xE8?\xE8" },
        { "😀x", "?x" },
        { "\xFF", "?" },
        { "a\xC3", "a?" }, // cut at the end of the text
        { "\xC3(", "?(" },
        { "\xC0\xAF", "??" }, // overlong
        { "\xED\xA0\x80", "???" }, // surrogate
        { "\xE2\x9C", "??" },
        { std::string("a\0b", 3), std::string("a\0b", 3) },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250);
    }
}

TEST(CodePage, EveryDefinedByteRoundTripsAndTheFiveUndefinedOnesBecomeQuestionMarks)
{
    const std::string undefined = "\x81\x83\x88\x90\x98";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string byte(1, static_cast<char>(b));
        std::string utf8 = Cp1250ToUtf8(byte);
        if (undefined.find(byte[0]) != std::string::npos) {
            EXPECT_EQ(utf8, "?");
        } else {
            EXPECT_EQ(Utf8ToCp1250(utf8), byte);
        }
    }
    EXPECT_EQ(Cp1250ToUtf8("a\x81"
                           "b\x98\xE8"),
        "a?b?č");
}

TEST(CodePage, ConvertsConcurrentlyFromManyThreads)
{
    std::vector<std::thread> threads;
    // Each thread counts into its own slot, so no counter is written by two threads.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                const std::string& text
                    = kCzechTexts[static_cast<size_t>(i + t) % kCzechTexts.size()];
                // Adding ✓ sends each round trip through the unmappable-character path as well,
                // and that character must come back as '?'.
                if (Cp1250ToUtf8(Utf8ToCp1250(text + "✓")) != text + "?")
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
} // namespace korvane
