/*
 * Tests ParseCliOptions and the console table and progress text directly, without starting any
 * process. Parse wraps the parser so a caller may ignore the error text. The tests check the
 * parsed fields for valid input, check that each wrong input yields no options and a non-empty
 * reason, and check the exact strings from TableAsText and ProgressText.
 */
#include "app/cli_options.h"
#include "app/console_report.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

std::optional<CliOptions> Parse(std::vector<std::string> args, std::string* error = nullptr)
{
    // The parser writes its reason through a string reference, so a local string receives it when
    // the caller passes none.
    std::string ignored;
    return ParseCliOptions(args, error ? *error : ignored);
}

TEST(CliOptionsTest, OptionsSetTheirFields)
{
    auto options = Parse({ "tournament", "--games", "4", "--move-timeout", "2", "--game-timeout",
        "off", "--memory", "64", "--tolerance", "250", "--dir", "Cup", "--brains", "a,b,,c",
        "--random-order", "--break-on-tie", "--light", "--no-paint", "--idle", "--save-settings" });
    ASSERT_TRUE(options);
    EXPECT_EQ(options->command, "tournament");
    EXPECT_EQ(options->games, 4);
    EXPECT_EQ(options->moveTimeout, 2);
    // "off" for the game timeout is stored as 0.
    EXPECT_EQ(options->gameTimeout, 0);
    EXPECT_EQ(options->memory, 64);
    EXPECT_EQ(options->tolerance, 250);
    EXPECT_EQ(options->dir, "Cup");
    // Empty names in the comma list are dropped, so "a,b,,c" gives three brains.
    EXPECT_EQ(options->brains, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_TRUE(options->randomOrder && options->breakOnTie && options->light && options->noPaint
        && options->idle && options->saveSettings);

    auto game = Parse(
        { "game", "pbrain-a", "pbrain-b", "--starts", "2", "--opening", "3", "--swap-marks" });
    ASSERT_TRUE(game);
    // Words after the command are kept in arguments, not in brains.
    EXPECT_EQ(game->arguments, (std::vector<std::string> { "pbrain-a", "pbrain-b" }));
    EXPECT_EQ(game->starts, 2);
    EXPECT_EQ(game->opening, 3);
}

TEST(CliOptionsTest, WrongInputIsRefusedWithAReason)
{
    // Each case breaks one rule: a count out of range, not a number or missing, a padded number, a
    // side above 2, a folder that climbs upward, an empty brain list, an unknown option or
    // command, or a wrong number of words after the command.
    const std::vector<std::vector<std::string>> wrong {
        { "--games", "0" },
        { "--games", "10001" },
        { "--games", "x" },
        { "--games", "-1" },
        { "--games" },
        { "--memory", "1025" },
        { "--move-timeout", " 5" },
        { "--starts", "3" },
        { "--dir", "../up" },
        { "--dir", ".." },
        { "--brains", "," },
        { "--frob" },
        { "dance" },
        { "game", "one" },
        { "tournament", "extra" },
        { "stray" },
    };
    for (const auto& args : wrong) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(ConsoleReportTest, TableAsAlignedTextAndProgressLine)
{
    // cells[col][row]; widths count characters, not bytes.
    const TableCells cells { { "", "long name" }, { "Hráč", "1" }, { "b", "" } };
    // "long name" is 9 characters plus a two-space gap, so the header row opens with 11 spaces.
    // "Hráč" counts as 4 characters though it takes more bytes, and trailing empty cells add no
    // padding.
    EXPECT_EQ(TableAsText(cells), "           Hráč  b\nlong name  1\n");
    EXPECT_EQ(TableAsText(cells, 1), "long name  1\n") << "from the first row asked for";
    EXPECT_EQ(TableAsText({}), "");
    EXPECT_EQ(ProgressText(0, 40, "a x b 0:0", 0), "[ 0/40] a x b 0:0");
    // After 10 of 40 games in 100 s, the 30 games left at 10 s each make 300 s, shown as 00:05:00.
    // No estimate is shown at 0 or at 40.
    EXPECT_EQ(ProgressText(10, 40, "a x b 1:0", 100), "[10/40] a x b 1:0  left 00:05:00");
    EXPECT_EQ(ProgressText(40, 40, "a x b 2:1", 400), "[40/40] a x b 2:1");
}

} // namespace
} // namespace korvane::test
