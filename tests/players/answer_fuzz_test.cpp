// Seeded fuzzing of what a brain may answer: mutated answers from the corpus, through the answer
// parsers and, round by round, through a real brain process and its pipes.

#include "core/board.h"
#include "core/message_log.h"
#include "platform/clock.h"
#include "players/brain_channel.h"
#include "players/protocol_files.h"
#include "support/fuzz_mutator.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace korvane::test {
namespace {

// The corpus lines with their escapes (\r, \n, \xHH) turned into bytes.
std::vector<std::string> CorpusAnswers()
{
    std::vector<std::string> answers;
    std::istringstream text(CorpusFile("answers.txt"));
    for (std::string line; std::getline(text, line);) {
        std::string bytes;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                bytes += line[i];
            } else if (line[i + 1] == 'r' || line[i + 1] == 'n') {
                bytes += line[++i] == 'r' ? '\r' : '\n';
            } else if (line[i + 1] == 'x' && i + 3 < line.size()) {
                bytes += char(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                bytes += line[++i];
            }
        }
        answers.push_back(bytes);
    }
    return answers;
}

// A script line of the scripted brain: every byte that is not plain printable ASCII escaped.
std::string ScriptLine(const std::string& bytes)
{
    std::string line;
    for (unsigned char c : bytes) {
        if (c == '\\')
            line += "\\\\";
        else if (c < 32 || c > 126)
            line += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            line += char(c);
    }
    return line;
}

TEST(AnswerFuzz, MutatedAnswersParseAsAMoveOrAsNone)
{
    const std::vector<std::string> corpus = CorpusAnswers();
    ASSERT_GE(corpus.size(), 10u);
    std::mt19937 random(31337);
    int moves = 0;
    for (int round = 0; round < FuzzRounds * 10; ++round) {
        const std::string text = Mutate(corpus[round % corpus.size()], random);
        int x = 5, y = 6, t = 0;
        if (ParseMoveText(text, x, y, t)) {
            ++moves;
            ASSERT_TRUE(x >= -128 && x <= 127 && y >= -128 && y <= 127) << text;
        } else {
            ASSERT_TRUE((x == 5 && y == 6) || (x == -1 && y == -1)) << text;
        }
        std::int8_t bx = 0, by = 0;
        std::int32_t bt = 0;
        try {
            ParseMoveLine(text, bx, by, bt);
        } catch (const std::exception&) {
            // A line that is no move may raise: the record's reader takes it as the end.
        }
    }
    EXPECT_GT(moves, FuzzRounds / 10);
}

// The whole way of an answer: the brain's bytes through the pipe, the line reader and the answer
// loop. Each round ends in a move or in none, never in a hang: a plain move follows every
// mutated answer, so an answer that is only messages still ends.
TEST(AnswerFuzz, MutatedAnswersThroughARealBrainEndInAMoveOrNone)
{
    const std::vector<std::string> corpus = CorpusAnswers();
    TempDir home;
    std::filesystem::create_symlink(BinDir() + "/fixture-scripted_brain", home.file("pbrain-scripted"));
    MessageLog log;
    BrainStartOptions options;
    options.homeDir = home.path();
    options.log = &log;
    options.limits.moveTimeMs = 10000;
    std::mt19937 random(4242);
    const double start = HPNow();
    int moves = 0;
    constexpr int Rounds = 150;
    for (int round = 0; round < Rounds; ++round) {
        ASSERT_LT((HPNow() - start) * 86400.0, FuzzGuardSeconds) << "round " << round;
        const std::string answer = Mutate(corpus[round % corpus.size()], random);
        SCOPED_TRACE(ScriptLine(answer));
        {
            std::ofstream script(home.file("script.txt"), std::ios::binary | std::ios::trunc);
            script << "OK\\r\\n\n" << ScriptLine(answer) << "\\r\\n10,10\\r\\n\n10,10\\r\\n\n<exit>\n";
        }
        std::string error;
        auto channel = StartBrainProcess("pbrain-scripted", options, error);
        ASSERT_TRUE(channel) << error;
        int x = -1, y = -1;
        if (AskBrainForMove(channel.get(), x, y, 1000, false, nullptr))
            ++moves;
        else
            ASSERT_TRUE(x == -1 && y == -1);
        StopBrainProcess(*channel);
        log.TakeQueued();
    }
    EXPECT_GT(moves, Rounds / 10);
    EXPECT_LT(moves, Rounds);
}

} // namespace
} // namespace korvane::test
