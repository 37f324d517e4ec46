/*
 * Checks the bounded brain dialogue log and the short texts that explain a loss. A BrainDialogue
 * with a byte cap keeps the start and end of a long exchange. QuotedAnswer, ExitText and
 * NotStartedText build the reason strings. A played game then gathers both brains' lines into one
 * dialogue text.
 */
#include "game/game_model_test.h"
#include "players/brain_dialogue.h"

#include <regex>

namespace korvane::test {
namespace {

TEST(BrainDialogueTest, AFullDialogueIsCutInTheMiddleAndKeepsItsStartAndEnd)
{
    // Each entry is about 100 bytes: 'line ', the number and 90 dots. A thousand of them far
    // exceed the 8 KiB cap, and the 100 bytes of slack allowed below leave room for the cut
    // marker.
    BrainDialogue dialogue(8 * 1024);
    for (int i = 0; i < 1000; ++i)
        dialogue.Add("[1] b", BrainDialogue::Kind::Received, "line " + std::to_string(i) + std::string(90, '.'));
    const std::string text = dialogue.Text();
    EXPECT_LE(text.size(), 8u * 1024 + 100);
    EXPECT_NE(text.find("[1] b < line 0..."), std::string::npos);
    EXPECT_NE(text.find("[1] b < line 999..."), std::string::npos);
    // The 500th entry lies in the middle of the thousand, inside the part that is cut out.
    EXPECT_EQ(text.find("line 500."), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("\n\\.\\.\\. [0-9]+ bytes of the dialogue cut here \\.\\.\\.\n")));
    // Each entry starts with a right-aligned millisecond time and two spaces before the player
    // tag.
    EXPECT_TRUE(std::regex_search(text, std::regex("^ +[0-9]+ ms  \\[1\\] b < line 0")));
}

TEST(BrainDialogueTest, ReasonTexts)
{
    EXPECT_EQ(QuotedAnswer("hello world"), "\"hello world\"");
    // An answer of 81 characters is cut to 80, with three dots inside the quotes; one of exactly
    // 80 stays whole.
    EXPECT_EQ(QuotedAnswer(std::string(81, 'x')), "\"" + std::string(80, 'x') + "...\"");
    EXPECT_EQ(QuotedAnswer(std::string(80, 'x')), "\"" + std::string(80, 'x') + "\"");
    // Characters, not bytes: a cut never splits one.
    EXPECT_EQ(QuotedAnswer(std::string(79, 'x') + "čč"), "\"" + std::string(79, 'x') + "č...\"");
    EXPECT_EQ(ExitText(0), "exited with status 0");
    EXPECT_EQ(ExitText(3), "exited with status 3");
    // A status of 128 plus n reads as signal n, so 137 gives signal 9.
    EXPECT_EQ(ExitText(128 + 9), "killed by signal 9");
    EXPECT_EQ(NotStartedText("createprocess: Exec format error"), "could not be started: Exec format error");
}

using GameDialogueTest = GameModelTest;

// Every line both ways, what the brain wrote to its standard error, and how the game ended.
TEST_F(GameDialogueTest, TheGameKeepsTheWholeDialogueOfBothBrains)
{
    ASSERT_TRUE(Play(Between("pbrain-test-stderr", "pbrain-test-crash")));
    const std::string text = game->DialogueText();
    for (const char* part : { "[1] pbrain-test-stderr > START 20", "[1] pbrain-test-stderr ! ERROR not ready",
             "[1] pbrain-test-stderr < OK", "[1] pbrain-test-stderr > BEGIN", "[2] pbrain-test-crash > INFO folder ",
             "[2] pbrain-test-crash > TURN ", "[2] pbrain-test-crash = exited with status 3",
             "[2] pbrain-test-crash = lost: exited with status 3" })
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    EXPECT_LT(text.find("[1] pbrain-test-stderr > START 20"), text.find("[2] pbrain-test-crash = lost"));
}

} // namespace
} // namespace korvane::test
