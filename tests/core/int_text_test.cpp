/*
 * Checks the integer parsers: TryStrToInt returns an optional, StrToInt throws ConversionError
 * quoting the text, and StrToIntDef falls back to a default. Leading spaces or tabs and one sign
 * are accepted, but trailing characters of any kind are not. '$' or '0x' marks hex, in either
 * letter case.
 */
#include "core/int_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvane {
namespace {

    struct IntCase {
        const char* text;
        std::optional<std::int32_t> value;
    };

    TEST(IntText, TryStrToIntTable)
    {
        // Hex may use all 32 bits, so '$FFFFFFFF' wraps to -1. '$100000000' fails, and so does
        // decimal text outside the int32 range.
        const IntCase cases[] = {
            { "10", 10 },
            { " 10", 10 },
            { "\t 7", 7 },
            { "-5", -5 },
            { "+5", 5 },
            { "007", 7 },
            { "$1F", 31 },
            { "$1f", 31 },
            { "0x1f", 31 },
            { "0X1F", 31 },
            { "-$10", -16 },
            { "$FFFFFFFF", -1 },
            { "2147483647", 2147483647 },
            { "-2147483648", -2147483647 - 1 },
            { "10 ", std::nullopt },
            { "10\r", std::nullopt },
            { "", std::nullopt },
            { "   ", std::nullopt },
            { "+", std::nullopt },
            { "-", std::nullopt },
            { "$", std::nullopt },
            { "0x", std::nullopt },
            { "$1G", std::nullopt },
            { "1 0", std::nullopt },
            { "- 5", std::nullopt },
            { "1.5", std::nullopt },
            { "abc", std::nullopt },
            { "2147483648", std::nullopt },
            { "-2147483649", std::nullopt },
            { "99999999999999999999", std::nullopt },
            { "$100000000", std::nullopt },
        };
        for (const auto& c : cases)
            EXPECT_EQ(TryStrToInt(c.text), c.value) << "text: '" << c.text << "'";
    }

    TEST(IntText, StrToIntThrowsWithTheTextInTheMessage)
    {
        EXPECT_EQ(StrToInt(" -12"), -12);
        try {
            StrToInt("a1");
            FAIL() << "no exception";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), "'a1' is not a valid integer value");
        }
        EXPECT_THROW(StrToInt(""), ConversionError);
    }

    TEST(IntText, StrToIntDefFallsBackOnlyForBadText)
    {
        // The default is used only when the text fails, so a real 0 comes back as 0.
        EXPECT_EQ(StrToIntDef("42", -1), 42);
        EXPECT_EQ(StrToIntDef("0", -1), 0);
        EXPECT_EQ(StrToIntDef("4 2", -1), -1);
        EXPECT_EQ(StrToIntDef("", 9), 9);
    }

    TEST(IntText, RangeErrorMessage)
    {
        // A RangeError built with no argument carries a fixed message.
        EXPECT_STREQ(RangeError().what(), "Range check error");
    }

} // namespace
} // namespace korvane
