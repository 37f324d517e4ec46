#include "core/board.h"
#include "cup_fixture.h"
#include "game/game_record.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <algorithm>

namespace korvane::test {
namespace {

using RecordsTest = CupTest;

bool IsGameLogLine(const std::string& line)
{
    return line.rfind("** GAME", 0) == 0 || line.rfind("*********** MATCH", 0) == 0;
}

// Neither a cup without painting nor one in light mode may lose a move from its records.
TEST_F(RecordsTest, EveryGameRecordHoldsEveryMoveWithoutPaintingAndInLightMode)
{
    struct Case {
        const char* name;
        bool paint;
        bool light;
    };
    for (const Case& c : { Case { "no painting", false, false }, Case { "light", true, true } }) {
        SCOPED_TRACE(c.name);
        plays.games.clear();
        log.TakeQueued();
        TournamentSettings s = CupSettings();
        s.folderName = c.name;
        s.game.paint = c.paint;
        s.light = s.game.light = c.light;
        tournament->SetSettings(s);
        tournament->StartTournament();
        const std::string stateAtStart = ReadBytes(StatePath(c.name));
        ASSERT_TRUE(WaitForEnd());

        ASSERT_EQ(plays.games.size(), 9u);
        for (const PlayedGame& played : plays.games) {
            const std::string first = tournament->Roster[played.first]->Name;
            const std::string second = tournament->Roster[played.second]->Name;
            const std::string name = RecordFileName(
                played.first, played.second, first, second, played.gameInMatch + 1);
            std::vector<std::string> expected { first, second };
            for (const PlacedStone& stone : played.stones)
                expected.push_back(FormatRecordLine(stone.x, stone.y, stone.timeMs));
            EXPECT_EQ(FileLines(c.name, name), expected) << name;
        }
        const std::vector<std::string> logLines = log.TakeQueued();
        const bool logged = std::any_of(logLines.begin(), logLines.end(), IsGameLogLine);
        EXPECT_EQ(logged, !c.light) << "light mode keeps game lines out of the log";
        // Light mode saves the state at the start and once at the end, never in between: the
        // file shows no pair, but the finished tournament with every brain's counters.
        IniFile state(StatePath(c.name));
        ASSERT_TRUE(state.Load());
        EXPECT_TRUE(state.ReadBool("General", "TournamentFinished", false));
        EXPECT_EQ(state.ValueExists("General", "P1_idx"), !c.light);
        EXPECT_NE(ReadBytes(StatePath(c.name)), stateAtStart);
        int movesCounted = 0;
        for (int brain = 1; brain <= int(tournament->Roster.size()); ++brain)
            movesCounted += state.ReadInteger("Hráč " + std::to_string(brain), "MovesCount", 0);
        std::size_t movesPlayed = 0;
        for (const PlayedGame& played : plays.games)
            movesPlayed += played.stones.size();
        EXPECT_EQ(std::size_t(movesCounted), movesPlayed);
    }
}

// A replay reads every game from its record: the same stones, the same winners, the same tables,
// and not a byte written into the tournament's folder.
TEST_F(RecordsTest, ReplayOfAFinishedCupCreditsTheSameWinners)
{
    TournamentSettings s = CupSettings();
    s.game.paint = false;
    ASSERT_TRUE(PlayToEnd(s));
    const std::vector<std::string> original = Standing();
    const std::vector<PlayedGame> games = plays.games;
    const auto files = FolderFiles();

    RestartOrganiser();
    tournament->SetSettings(s);
    ASSERT_TRUE(tournament->LoadTournament());
    ASSERT_TRUE(tournament->TournamentFinished);
    plays.games.clear();
    tournament->Replay();
    EXPECT_TRUE(tournament->ReplayMode());
    ASSERT_TRUE(WaitForEnd());

    ASSERT_EQ(plays.games.size(), games.size());
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(i);
        const PlayedGame& replayed = plays.games[i];
        ASSERT_EQ(replayed.stones.size(), games[i].stones.size());
        for (std::size_t k = 0; k < replayed.stones.size(); ++k) {
            EXPECT_TRUE(replayed.stones[k].replayed);
            EXPECT_EQ(std::pair(replayed.stones[k].x, replayed.stones[k].y),
                std::pair(games[i].stones[k].x, games[i].stones[k].y));
        }
        EXPECT_EQ(replayed.outcome.kind, games[i].outcome.kind);
        EXPECT_EQ(replayed.outcome.winner, games[i].outcome.winner);
    }
    EXPECT_EQ(Standing(), original);
    EXPECT_EQ(FolderFiles(), files);
    EXPECT_EQ(ProcessesIn(home.path()), 0) << "a replay starts no brain";
}

} // namespace
} // namespace korvane::test
