#include "support/game_fixture.h"

#include "platform/ini_file.h"
#include <filesystem>
#include <fstream>

#include <algorithm>
#include <set>

namespace korvane::test {
namespace {

struct PlayedGame {
    int p1, p2, gameInMatch;
    bool side1Started;
};

class ScheduleTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        form->gameEndedObservers.push_back([this](const GameOutcome&) {
            const bool side1Started = form->controls.mmMoves.line(0).find(". x [") != std::string::npos;
            played.push_back({ form->P1_idx, form->P2_idx, form->GamesPlayed, side1Started });
        });
    }

    std::vector<PlayedGame> played;
};

std::vector<std::string> Instants(int n) { return std::vector<std::string>(n, "pbrain-test-instant"); }

TEST_F(ScheduleTest, RoundRobinsPlayEveryPairInOrderWithAlternatingStarts)
{
    for (auto [n, games] : { std::pair { 2, 3 }, { 3, 2 }, { 5, 4 } }) {
        played.clear();
        form->TournamentFinished = false;
        ASSERT_TRUE(PlayTournament(Instants(n), games, 60000)) << n;
        const int matches = n * (n - 1) / 2;
        ASSERT_EQ(int(played.size()), matches * games) << n;
        std::vector<std::pair<int, int>> pairs;
        for (const PlayedGame& game : played) {
            if (pairs.empty() || pairs.back() != std::pair { game.p1, game.p2 })
                pairs.emplace_back(game.p1, game.p2);
            // Game k of a match (k = games finished before it) is started by side 1 when k is even.
            EXPECT_EQ(game.side1Started, (game.gameInMatch - 1) % 2 == 0) << n << ": game " << game.gameInMatch;
        }
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                expected.emplace_back(i, j);
        EXPECT_EQ(pairs, expected) << n;
        EXPECT_EQ(form->controls.gPlayed.maxValue(), games * matches);
        EXPECT_EQ(form->controls.gPlayed.position(), games * matches);
        int gamesCounted = 0;
        for (const auto& record : form->Roster) {
            EXPECT_EQ(record->WinStart + record->Lose + record->Tie, n - 1) << record->Name;
            gamesCounted += record->GamesCount;
        }
        EXPECT_EQ(gamesCounted, 2 * games * matches);
        EXPECT_TRUE(form->controls.bbReplay.enabled());
        EXPECT_FALSE(form->controls.bbContinueTournament.enabled());
        EXPECT_FALSE(form->controls.mmTournament.enabled()) << "read-only until X";
        EXPECT_TRUE(form->controls.bbTournament.enabled());
        EXPECT_EQ(ErrorFileLines().back().rfind("KONEC TURNAJE ", 0), 0u);
    }
}

TEST_F(ScheduleTest, BlankLinesAreRemovedButThreeSpacesAreABrain)
{
    auto& c = form->controls;
    c.mmTournament.setLines({ "pbrain-test-instant", "", " ", "  ", "   ", "pbrain-test-instant" });
    c.seGamesCount.setValue(1);
    c.bbTournament.click();
    ASSERT_EQ(form->Roster.size(), 3u);
    EXPECT_EQ(form->Roster[1]->Name, "   ");
    EXPECT_EQ(c.mmTournament.count(), 3);
    EXPECT_EQ(c.sgResults.colCount(), 4);
    EXPECT_EQ(c.sgResults.rowCount(), 10);
    ASSERT_TRUE(WaitUntil([&] { return form->TournamentFinished; }, 30000));
    EXPECT_EQ(form->Roster[1]->ErrCount, 2) << "a brain that cannot start loses its games";
}

TEST_F(ScheduleTest, StateFileNamesEveryBrainBeforeTheFirstBrainStarts)
{
    // A brain that copies the state file as it stands when it is started, then plays.
    const std::string script = home.file("pbrain-snapshot");
    std::ofstream(script) << "#!/bin/sh\n[ -f snapshot.trn ] || cp Test/Brondel.trn snapshot.trn\n"
                             "exec pbrain-test-instant \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_TRUE(PlayTournament({ "pbrain-snapshot", "pbrain-test-instant", "pbrain-test-lf" }, 1));
    IniFile snapshot(home.file("snapshot.trn"));
    ASSERT_TRUE(snapshot.Load());
    // A crash at that moment must leave a file that names every brain.
    EXPECT_EQ(snapshot.ReadString("Hráč 3", "Name", ""), "pbrain-test-lf");
    EXPECT_EQ(snapshot.ReadInteger("General", "PCnt", 0), 3);
}

TEST_F(ScheduleTest, RandomOrderShufflesTheList)
{
    auto& c = form->controls;
    std::vector<std::string> brains;
    for (int i = 0; i < 8; ++i)
        brains.push_back("pbrain-test-instant " + std::to_string(i));
    c.ChBxRandom.setChecked(true);
    c.mmTournament.setLines(brains);
    form->random().seed(7);
    form->ShuffleRoster();
    auto shuffled = c.mmTournament.lines();
    EXPECT_NE(shuffled, brains);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, brains);
}

TEST_F(ScheduleTest, MatchCreditCountsGameWinsOnly)
{
    form->TournamentMode = true;
    form->Roster.push_back(std::make_unique<TTournamentPlayer>("a"));
    form->Roster.push_back(std::make_unique<TTournamentPlayer>("b"));
    form->controls.mmTournament.setLines({ "a", "b" });
    form->TournamentPlayers = { nullptr, form->Roster[0].get(), form->Roster[1].get() };
    form->controls.seGamesCount.setValue(10);
    form->GamesPlayed = 10;
    // 2 : 1 with 7 drawn games is a match win.
    form->PlayerSlots[1].P1Win = 1;
    form->PlayerSlots[1].P2Win = 1;
    form->PlayerSlots[2].P2Win = 1;
    form->ContinueGamesReal();
    EXPECT_EQ(form->Roster[0]->WinStart, 1);
    EXPECT_EQ(form->Roster[1]->Lose, 1);
    EXPECT_TRUE(form->TournamentFinished) << "n = 2: one match, then the end";

    // 0 : 0 (all drawn) is a drawn match for both.
    form->TournamentFinished = false;
    form->P1_idx = 0;
    form->P2_idx = 1;
    form->DealP1_idx = form->DealP2_idx = 0;
    form->MatchCredited = false;
    form->PlayerSlots[1] = form->PlayerSlots[2] = TPlayerSlot {};
    form->ContinueGamesReal();
    EXPECT_EQ(form->Roster[0]->Tie, 1);
    EXPECT_EQ(form->Roster[1]->Tie, 1);
}

TEST_F(ScheduleTest, GamesCountChangedDuringAMatchAppliesAtOnce)
{
    auto& c = form->controls;
    form->gameEndedObservers.push_back([&](const GameOutcome&) {
        if (played.size() == 1)
            c.seGamesCount.setValue(2);
    });
    ASSERT_TRUE(PlayTournament(Instants(3), 5));
    EXPECT_EQ(played.size(), 6u) << "3 matches of 2 games";
}

class RestartTest : public ScheduleTest { };

TEST_F(RestartTest, RestartSettingLoadsAndContinuesTheSavedTournamentAtStartUp)
{
    auto& c = form->controls;
    c.mmTournament.setLines(Instants(3));
    c.seGamesCount.setValue(2);
    c.bbTournament.click();
    ASSERT_TRUE(WaitUntil([&] { return played.size() >= 3; }, 30000));
    form.reset(); // the organiser goes away in the middle of the tournament
    played.clear();

    IniFile settings(home.file("Brondel.cfg"));
    settings.WriteInteger("General", "Restart", 7);
    settings.WriteString("General", "TournamentDir", "Test");
    settings.Save();
    TForm_Ostrevan restarted(home.path(), view);
    int gamesAfterRestart = 0;
    restarted.gameEndedObservers.push_back([&](const GameOutcome&) { ++gamesAfterRestart; });
    restarted.FormCreate();
    ASSERT_TRUE(WaitUntil([&] { return restarted.TournamentFinished; }, 30000));
    EXPECT_GE(gamesAfterRestart, 3);
    EXPECT_LE(gamesAfterRestart, 4) << "the interrupted game is played again, the finished ones are not";
    int matches = 0;
    for (const auto& record : restarted.Roster)
        matches += record->WinStart + record->Lose + record->Tie;
    EXPECT_EQ(matches, 6);
}

} // namespace
} // namespace korvane::test
