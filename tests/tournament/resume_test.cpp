#include "cup_fixture.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <QMetaObject>

namespace korvane::test {
namespace {

using ResumeTest = CupTest;

// The state file as a crash leaves it at three moments of one cup; a new organiser loads each
// copy in a folder of its own, continues it, and must end where the cup ended without the crash.
TEST_F(ResumeTest, ACrashedCupContinuesToTheSameFinalTables)
{
    struct Crash {
        const char* moment;
        std::string state;
        int gamesLeft;
    };
    std::vector<Crash> crashes {
        { "between two games of a match", {}, 7 },
        { "right after a match was credited", {}, 6 },
        { "in the middle of a game Gama started", {}, 5 },
    };
    plays.gameFinished = [&](int played) {
        if (played == 2)
            crashes[0].state = ReadBytes(StatePath());
    };
    plays.matchFinished = [&] {
        if (crashes[1].state.empty())
            crashes[1].state = ReadBytes(StatePath());
    };
    // Until the tournament hears of a game's end, the file holds the last save before the game:
    // for this second game of a match, the end of the first.
    plays.gameEnded = [&](const PlayedGame& played) {
        if (plays.games.size() == 5) {
            EXPECT_EQ(played.StartingSide(), 2);
            crashes[2].state = ReadBytes(StatePath());
        }
    };
    ASSERT_TRUE(PlayToEnd(CupSettings()));
    const std::vector<std::string> uninterrupted = Standing();
    const std::vector<PlayedGame> games = plays.games;
    plays.gameFinished = nullptr;
    plays.matchFinished = nullptr;
    plays.gameEnded = nullptr;

    for (std::size_t i = 0; i < crashes.size(); ++i) {
        const Crash& crash = crashes[i];
        SCOPED_TRACE(crash.moment);
        ASSERT_FALSE(crash.state.empty());
        const std::string folder = "Crash" + std::to_string(i);
        EnsureDirectory(home.file(folder));
        WriteFileAtomically(StatePath(folder), crash.state);

        RestartOrganiser();
        TournamentSettings s = CupSettings();
        s.folderName = folder;
        tournament->SetSettings(s);
        plays.games.clear();
        ASSERT_TRUE(tournament->LoadTournament());
        EXPECT_FALSE(tournament->TournamentFinished);
        tournament->ContinueTournament();
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Standing(), uninterrupted);
        // The games after the crash are the cup's last games, each played once.
        ASSERT_EQ(int(plays.games.size()), crash.gamesLeft);
        for (int k = 0; k < crash.gamesLeft; ++k) {
            const PlayedGame& resumed = plays.games[k];
            const PlayedGame& original = games[games.size() - crash.gamesLeft + k];
            EXPECT_EQ(std::tuple(resumed.first, resumed.second, resumed.gameInMatch,
                          resumed.StartingSide()),
                std::tuple(
                    original.first, original.second, original.gameInMatch, original.StartingSide()))
                << "game " << k;
        }
    }
}

// The operator's stop in the middle of a game: nothing more happens until the tournament is
// loaded and continued from its last saved point.
TEST_F(ResumeTest, AStoppedCupResumesFromItsLastSaveAndCountsEveryGameOnce)
{
    ASSERT_TRUE(PlayToEnd(CupSettings()));
    const std::vector<std::string> uninterrupted = Standing();

    RestartOrganiser();
    plays.games.clear();
    bool runningAtStop = false;
    std::size_t stonesAtStop = 0;
    std::string stateAtStop;
    // The stop comes as a click would, from the event loop: after the first stone of game 2.
    plays.stonePlaced = [&](const PlacedStone& stone) {
        if (plays.gameStarts != 2 || stone.moveNumber != 1 || plays.stops > 0)
            return;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                runningAtStop = game->Running();
                stonesAtStop = recorder.stones.size();
                stateAtStop = ReadBytes(StatePath());
                tournament->Stop();
            },
            Qt::QueuedConnection);
    };
    plays.gameStarts = 0;
    tournament->SetSettings(CupSettings());
    tournament->StartTournament();
    ASSERT_TRUE(WaitUntil([&] { return plays.stops == 1; }, 30000));
    ASSERT_TRUE(runningAtStop);
    EXPECT_TRUE(tournament->Stopped());
    EXPECT_FALSE(game->Running());
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000))
        << "a brain still runs";
    PumpEvents(1000);
    EXPECT_EQ(recorder.stones.size(), stonesAtStop) << "a move after the stop";
    EXPECT_EQ(plays.gameStarts, 2) << "a game started after the stop";
    EXPECT_EQ(plays.games.size(), 1u);
    EXPECT_FALSE(tournament->TournamentFinished);
    EXPECT_EQ(ReadBytes(StatePath()), stateAtStop);
    IniFile state(StatePath());
    ASSERT_TRUE(state.Load());
    EXPECT_TRUE(state.ReadBool("General", "GameFinished", false)) << "saved at the end of game 1";
    EXPECT_EQ(state.ReadInteger("General", "GamesPlayed", -1), 1);

    ASSERT_TRUE(tournament->LoadTournament());
    tournament->ContinueTournament();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(plays.games.size(), 1u + 8u) << "the stopped game is played again, the first is not";
    EXPECT_EQ(Standing(), uninterrupted);
}

} // namespace
} // namespace korvane::test
