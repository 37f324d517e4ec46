// Seeded fuzzing of what the organiser reads back from disk: the state file, the settings files
// and the game records, each mutated from a real file of the corpus.

#include "cup_fixture.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/fuzz_mutator.h"
#include "tournament/organiser_settings.h"
#include "tournament/state_check.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

class StateFuzzTest : public CupTest { };

// A mutated state either passes the check and loads whole, and then saves a sound pair of files,
// or fails it and loads nothing; the load never disagrees with the check.
TEST_F(StateFuzzTest, MutatedStateFilesLoadWholeOrNotAtAll)
{
    const std::string seeds[] = { CorpusFile("mid_match.trn"), CorpusFile("finished.trn") };
    ASSERT_FALSE(seeds[0].empty());
    ASSERT_FALSE(seeds[1].empty());
    tournament->SetSettings(QuickSettings({ Alfa, Beta }, 2));
    const std::string main = StatePath();
    const std::string backup = home.file("Test/BrondelBck.trn");
    EnsureDirectory(home.file("Test"));
    std::mt19937 random(20261215);
    const double start = HPNow();
    int loaded = 0;
    for (int round = 0; round < FuzzRounds; ++round) {
        ASSERT_LT((HPNow() - start) * 86400.0, FuzzGuardSeconds) << "round " << round;
        SCOPED_TRACE(round);
        const std::string bytes = Mutate(seeds[round % 2], random);
        ASSERT_TRUE(OverwriteFile(main, bytes));
        RemoveFile(backup);
        const bool sound = !CheckStateText(Cp1250ToUtf8(bytes)).has_value();
        ASSERT_EQ(tournament->LoadTournament(), sound) << bytes;
        if (!sound)
            continue;
        ++loaded;
        IniFile state(main);
        ASSERT_TRUE(state.Load());
        ASSERT_EQ(int(tournament->Roster.size()), state.ReadInteger("General", "PCnt", -1));
        if (tournament->TournamentFinished)
            continue;
        ASSERT_LT(tournament->firstBrainIndex, int(tournament->Roster.size()));
        ASSERT_LT(tournament->secondBrainIndex, int(tournament->Roster.size()));
        tournament->SaveTournament(tournament->firstBrainIndex, tournament->secondBrainIndex);
        ASSERT_EQ(CheckStateFile(main), "");
        ASSERT_EQ(ReadBytes(main), ReadBytes(backup));
    }
    EXPECT_GT(loaded, FuzzRounds / 20);
    EXPECT_LT(loaded, FuzzRounds - FuzzRounds / 20);
}

// Settings files of any content load without harm, and what loads saves and loads again alike.
TEST_F(StateFuzzTest, MutatedSettingsFilesLoadAndSaveAlike)
{
    const std::string config = CorpusFile("Brondel.cfg");
    const std::string list = CorpusFile("List.cfg");
    ASSERT_FALSE(config.empty());
    ASSERT_FALSE(list.empty());
    std::mt19937 random(1215);
    const double start = HPNow();
    for (int round = 0; round < FuzzRounds / 3; ++round) {
        ASSERT_LT((HPNow() - start) * 86400.0, FuzzGuardSeconds) << "round " << round;
        SCOPED_TRACE(round);
        ASSERT_TRUE(OverwriteFile(home.file("Brondel.cfg"), Mutate(config, random)));
        ASSERT_TRUE(OverwriteFile(home.file("List.cfg"), Mutate(list, random)));
        const OrganiserSettings loaded = LoadOrganiserSettings(home.path());
        SaveOrganiserSettings(home.path(), loaded);
        const OrganiserSettings again = LoadOrganiserSettings(home.path());
        ASSERT_EQ(again.brains, loaded.brains);
        ASSERT_EQ(again.tournamentDir, loaded.tournamentDir);
        ASSERT_EQ(again.restart, loaded.restart);
        ASSERT_EQ(again.gamesPauseMs, loaded.gamesPauseMs);
    }
}

// Any text reads as a profile whose own text reads back to the same profile.
TEST_F(StateFuzzTest, MutatedProfilesReadBackAsTheyAreWritten)
{
    const std::string seeds[] = { CorpusFile("Brondel.cfg"), CorpusFile("mid_match.trn") };
    std::mt19937 random(42);
    for (int round = 0; round < FuzzRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(OverwriteFile(home.file("p.ini"), Mutate(seeds[round % 2], random)));
        IniFile first(home.file("p.ini"));
        ASSERT_TRUE(first.Load());
        first.WriteInteger("General", "PCnt", 7);
        first.Save();
        IniFile second(home.file("p.ini"));
        ASSERT_TRUE(second.Load());
        ASSERT_EQ(second.Text(), first.Text());
        ASSERT_EQ(second.ReadInteger("General", "PCnt", 0), 7);
    }
}

// A record of any content replays move by move to its end; a line that is not a move ends it.
TEST_F(StateFuzzTest, MutatedRecordsReplayToTheirEnd)
{
    const std::string seed = CorpusFile("game.rec");
    ASSERT_FALSE(seed.empty());
    std::mt19937 random(7);
    int withMoves = 0;
    for (int round = 0; round < FuzzRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(OverwriteFile(home.file("r.rec"), Mutate(seed, random)));
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadTextLines(home.file("r.rec"), lines));
        GameRecord record;
        record.SetLines(lines);
        int moves = 0;
        while (!record.AtEnd()) {
            const RecordedMove move = record.ReadNext();
            ASSERT_LE(moves, int(lines.size()));
            if (move.x < 0 || move.y < 0)
                break;
            ++moves;
        }
        withMoves += moves > 0;
    }
    EXPECT_GT(withMoves, FuzzRounds / 2);
}

} // namespace
} // namespace korvane::test
