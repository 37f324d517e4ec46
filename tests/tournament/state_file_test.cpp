#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/controller_fixture.h"

#include <filesystem>

namespace korvane::test {
namespace {

// CP1250 bytes of lines, each ended by CR LF.
std::string Crlf(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// "Hráč" in CP1250.
#define HRAC "Hr\xE1\xE8"

const std::string InitialState = Crlf({
    "[General]",
    "PCnt=3",
    "GCnt=4",
    "GamesPlayed=0",
    "GameFinished=0",
    "TournamentFinished=0",
    "[" HRAC " 1]",
    "Name=pbrain-alfa",
    "[" HRAC " 2]",
    "Name=hr\xE1\xE8-beta",
    "[" HRAC " 3]",
    "Name=pbrain-gama",
});

const std::string MidMatchState = Crlf({
    "[General]",
    "PCnt=3",
    "GCnt=4",
    "GamesPlayed=3",
    "GameFinished=1",
    "TournamentFinished=0",
    "CurPlayerIndex=2",
    "P1_idx=0",
    "P2_idx=2",
    "StartPlayer=2",
    "AI=0",
    "1Name=pbrain-alfa",
    "1MovesPlayed=12",
    "1P1Win=1",
    "1P2Win=1",
    "1P1Err=0",
    "1Tie=0",
    "2Name=pbrain-gama",
    "2MovesPlayed=11",
    "2P1Win=0",
    "2P2Win=1",
    "2P1Err=0",
    "2Tie=0",
    "[" HRAC " 1]",
    "Name=pbrain-alfa",
    "WinStart=0",
    "WinNotStart=0",
    "WinStartSum=1",
    "WinNotStartSum=1",
    "Lose=0",
    "LoseSum=1",
    "Tie=0",
    "MovesCount=23",
    "ThinkTime=0.0125",
    "MaxThink=0.001",
    "ErrCount=0",
    "TOCOunt=0",
    "Cell0=pbrain-alfa",
    "Cell1=",
    "Cell2=",
    "Cell3=02 01 03",
    "[" HRAC " 2]",
    "Name=hr\xE1\xE8-beta",
    "[" HRAC " 3]",
    "Name=pbrain-gama",
    "WinStart=1",
    "WinNotStart=0",
    "WinStartSum=0",
    "WinNotStartSum=1",
    "Lose=0",
    "LoseSum=2",
    "Tie=0",
    "MovesCount=21",
    "ThinkTime=0.5",
    "MaxThink=0.333333333333333",
    "ErrCount=1",
    "TOCOunt=0",
    "Cell0=pbrain-gama",
    "Cell1=01 02 00",
    "Cell2=",
    "Cell3=",
});

class StateFileTest : public ControllerTest {
protected:
    std::string MainPath() { return home.file("Test/Brondel.trn"); }
    std::string BackupPath() { return home.file("Test/BrondelBck.trn"); }

    // A tournament of three brains as StartTournament leaves it, before any game is saved.
    void StartThreeBrains()
    {
        auto& c = form->controls;
        c.seGamesCount.setValue(4);
        c.mmTournament.setLines({ "pbrain-alfa", "hráč-beta", "pbrain-gama" });
        form->Roster.clear();
        for (const std::string& name : c.mmTournament.lines())
            form->Roster.push_back(std::make_unique<TTournamentPlayer>(name));
        form->TournamentMode = true;
        form->GameFinished = false;
        form->SetupResultTables();
    }

    // Three games into the match of brains 0 and 2, which side 1 leads 2 : 1.
    void PlayIntoMatch()
    {
        form->P1_idx = 0;
        form->P2_idx = 2;
        form->TournamentPlayers[1] = form->Roster[0].get();
        form->TournamentPlayers[2] = form->Roster[2].get();
        form->GamesPlayed = 3;
        form->GameFinished = true;
        form->CurPlayerIndex = 2;
        form->controls.rbP2.setChecked(true);
        auto& s1 = form->PlayerSlots[1];
        auto& s2 = form->PlayerSlots[2];
        s1 = { 0, true, "pbrain-alfa", 12, 1, 1, 0, 0 };
        s2 = { 0, false, "pbrain-gama", 11, 0, 1, 0, 0 };
        TTournamentPlayer& alfa = *form->Roster[0];
        alfa.WinStartSum = 1;
        alfa.WinNotStartSum = 1;
        alfa.LoseSum = 1;
        alfa.MovesCount = 23;
        alfa.ThinkTime = 0.0125;
        alfa.MaxThink = 0.001;
        TTournamentPlayer& gama = *form->Roster[2];
        gama.WinStart = 1; // from an earlier match
        gama.WinNotStartSum = 1;
        gama.LoseSum = 2;
        gama.MovesCount = 21;
        gama.ThinkTime = 0.5;
        gama.MaxThink = 1.0 / 3;
        gama.ErrCount = 1;
        form->ShowGameResult();
    }

    void SaveMidMatch()
    {
        StartThreeBrains();
        form->SaveNewTournament();
        PlayIntoMatch();
        form->SaveTournament(0, 2);
    }

    void WriteMain(const std::string& bytes) { WriteState(MainPath(), bytes); }

    void WriteState(const std::string& path, const std::string& bytes)
    {
        EnsureDirectory(home.file("Test"));
        WriteFileAtomically(path, bytes);
    }

    // Load as the Load button does, with the replay flag set around it.
    void Load() { form->bbLoadTournamentClick(); }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& player : form->Roster)
            names.push_back(player->Name);
        return names;
    }
};

TEST_F(StateFileTest, SavesWriteTheFormatToBothFiles)
{
    StartThreeBrains();
    form->SaveNewTournament();
    EXPECT_EQ(ReadBytes(MainPath()), InitialState);
    EXPECT_EQ(ReadBytes(BackupPath()), InitialState);

    PlayIntoMatch();
    form->SaveTournament(0, 2);
    EXPECT_EQ(ReadBytes(MainPath()), MidMatchState);
    EXPECT_EQ(ReadBytes(BackupPath()), MidMatchState);

    // A new tournament erases what the saves of the old one wrote.
    form->GameFinished = false;
    form->SaveNewTournament();
    EXPECT_EQ(ReadBytes(MainPath()), InitialState);
    EXPECT_EQ(ReadBytes(BackupPath()), InitialState);
}

TEST_F(StateFileTest, FinishedSaveRewritesOnlyTheCountsAndFlags)
{
    SaveMidMatch();
    form->TournamentFinished = true;
    form->GamesPlayed = 4;
    form->SaveTournament(1, 2);
    std::string expected = MidMatchState;
    expected.replace(expected.find("TournamentFinished=0"), 20, "TournamentFinished=1");
    EXPECT_EQ(ReadBytes(MainPath()), expected);
    EXPECT_EQ(ReadBytes(BackupPath()), expected);
}

TEST_F(StateFileTest, NothingIsWrittenInReplayLightOrOutsideATournament)
{
    struct Case {
        const char* name;
        std::function<void(TForm_Ostrevan&)> set;
        bool newSaveWrites;
    };
    const std::vector<Case> cases {
        { "replay", [](TForm_Ostrevan& f) { f.SetReplayMode(true); }, false },
        { "light", [](TForm_Ostrevan& f) { f.controls.sbLight.setDown(true); }, true },
        { "single game", [](TForm_Ostrevan& f) { f.TournamentMode = false; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveMidMatch();
        c.set(*form);
        form->Roster[0]->MovesCount = 99;
        form->SaveTournament(0, 2);
        EXPECT_EQ(ReadBytes(MainPath()), MidMatchState);
        EXPECT_EQ(ReadBytes(BackupPath()), MidMatchState);
        form->SaveNewTournament();
        EXPECT_EQ(ReadBytes(MainPath()) != MidMatchState, c.newSaveWrites);
        form->SetReplayMode(false);
        form->controls.sbLight.setDown(false);
    }
}

TEST_F(StateFileTest, AFailedWriteRaisesAndLeavesTheMainFileAlone)
{
    SaveMidMatch();
    std::filesystem::remove(BackupPath());
    std::filesystem::create_directory(BackupPath());
    form->GamesPlayed = 4;
    try {
        form->SaveTournament(0, 2);
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + BackupPath());
    }
    EXPECT_EQ(ReadBytes(MainPath()), MidMatchState)
        << "the backup goes first, so nothing reached the main file";
}

TEST_F(StateFileTest, LoadRebuildsRosterTablesAndPair)
{
    SaveMidMatch();
    TForm_Ostrevan loaded(home.path(), view);
    loaded.FormCreate();
    loaded.bbLoadTournamentClick();
    auto& c = loaded.controls;

    EXPECT_FALSE(loaded.ReplayMode());
    EXPECT_EQ(c.mmTournament.lines(),
        (std::vector<std::string> { "pbrain-alfa", "hráč-beta", "pbrain-gama" }));
    ASSERT_EQ(loaded.Roster.size(), 3u);
    const TTournamentPlayer& gama = *loaded.Roster[2];
    EXPECT_EQ(gama.WinStart, 1);
    EXPECT_EQ(gama.LoseSum, 2);
    EXPECT_EQ(gama.ErrCount, 1);
    EXPECT_EQ(gama.MovesCount, 21);
    EXPECT_EQ(gama.MaxThink, 0.333333333333333) << "15 significant digits on disk";
    EXPECT_DOUBLE_EQ(loaded.Roster[0]->ThinkTime, 0.0125);
    EXPECT_EQ(c.seGamesCount.value(), 4);
    EXPECT_EQ(loaded.GamesPlayed, 3);
    EXPECT_EQ(loaded.P1_idx, 0);
    EXPECT_EQ(loaded.P2_idx, 2);
    EXPECT_EQ(loaded.TournamentPlayers[2], loaded.Roster[2].get());
    EXPECT_EQ(loaded.PlayerSlots[1].P2Win, 1);
    EXPECT_EQ(loaded.PlayerSlots[2].MovesPlayed, 11);
    EXPECT_FALSE(loaded.PlayerSlots[1].IsAI) << "one key holds side 2's flag for both";
    EXPECT_EQ(c.edP2.text(), "pbrain-gama");

    // Cross cells from the file, names in both headers, summary rows recomputed.
    EXPECT_EQ(c.sgResults.cell(1, 3), "02 01 03");
    EXPECT_EQ(c.sgResults.cell(3, 1), "01 02 00");
    EXPECT_EQ(c.sgResults.cell(2, 1), "") << "the pair cells of the recompute are overwritten";
    EXPECT_EQ(c.sgResults.cell(0, 2), "hráč-beta");
    EXPECT_EQ(c.sgResults.cell(2, 0), "hráč-beta");
    EXPECT_EQ(c.sgResults.cell(3, 4), "01 02 03");
    EXPECT_EQ(c.sgResults.cell(3, 8), " 17.142857") << "2057.142857 s a move, minutes dropped";
    EXPECT_EQ(c.StringGrid1.cell(1, 1), "pbrain-gama");

    // Game 4 comes next, started by side 2 after the flip before it.
    EXPECT_TRUE(loaded.GameFinished);
    EXPECT_EQ(loaded.CurPlayerIndex, 1);
    EXPECT_TRUE(c.rbP1.checked());
    EXPECT_TRUE(c.bbContinueTournament.enabled());
    EXPECT_FALSE(c.bbReplay.enabled());
}

TEST_F(StateFileTest, InitialFormLoadsTheFirstPair)
{
    StartThreeBrains();
    form->SaveNewTournament();
    form->P1_idx = 1;
    form->P2_idx = 2;
    form->GamesPlayed = 5;
    Load();
    EXPECT_EQ(form->P1_idx, 0);
    EXPECT_EQ(form->P2_idx, 1);
    EXPECT_EQ(form->GamesPlayed, 0);
    EXPECT_EQ(form->controls.edP1.text(), "pbrain-alfa");
    EXPECT_EQ(form->controls.edP2.text(), "hráč-beta");
    EXPECT_TRUE(form->GameFinished) << "saved before the first game had ended";
    EXPECT_TRUE(form->controls.rbP2.checked()) << "flipped to side 1 before game 1";
}

TEST_F(StateFileTest, StartSideFollowsTheGamesPlayed)
{
    for (int played : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(played);
        SaveMidMatch();
        form->GameFinished = false; // a save taken at a game start
        form->GamesPlayed = played;
        form->SaveTournament(0, 2);
        Load();
        EXPECT_TRUE(form->GameFinished);
        EXPECT_EQ(form->GamesPlayed, played);
        const bool side2Next = played % 2 == 1;
        EXPECT_EQ(form->CurPlayerIndex, side2Next ? 1 : 2);
        EXPECT_EQ(form->controls.rbP1.checked(), side2Next);
    }
}

TEST_F(StateFileTest, FinishedTournamentAllowsReplayOnly)
{
    SaveMidMatch();
    form->TournamentFinished = true;
    form->SaveTournament(1, 2);
    form->TournamentFinished = false;
    Load();
    auto& c = form->controls;
    EXPECT_TRUE(form->TournamentFinished);
    EXPECT_TRUE(c.bbReplay.enabled());
    EXPECT_FALSE(c.bbContinueTournament.enabled());
    EXPECT_EQ(form->P1_idx, 0) << "the pair keys of the last match stay";
    EXPECT_EQ(form->P2_idx, 2);
    EXPECT_EQ(c.sgResults.cell(1, 3), "02 01 03");
}

TEST_F(StateFileTest, MissingAndMalformedValuesLoadTheirDefaults)
{
    // Finished, so that the loaded pair does not rename the seats after the brain list.
    const std::string longName(250, 'n');
    WriteMain(Crlf({ "[General]", "PCnt=5", "GCnt=x", "TournamentFinished=1", "2Name=short" })
        + "1Name=" + longName + "\r\n"
        + Crlf({ "[" HRAC " 1]", "Name=a", "ThinkTime=0,5", "MaxThink=0.25", "WinStart=1.5",
            "[" HRAC " 2]", "Name=b", "[" HRAC " 3]", "Name=c", "[" HRAC " 4]", "Name=d",
            "[" HRAC " 5]", "MovesCount=0x10" }));
    form->controls.seGamesCount.setValue(7);
    Load();
    EXPECT_EQ(Names(), (std::vector<std::string> { "a", "b", "c", "d", "Hráč 5" }));
    EXPECT_EQ(form->controls.mmTournament.line(4), "Hráč 5");
    EXPECT_EQ(form->controls.sgResults.cell(5, 0), "Hráč 5");
    EXPECT_EQ(form->Roster[4]->MovesCount, 16);
    EXPECT_EQ(form->Roster[0]->ThinkTime, 0) << "',' is not the decimal separator";
    EXPECT_EQ(form->Roster[0]->MaxThink, 0.25);
    EXPECT_EQ(form->Roster[0]->WinStart, 0);
    EXPECT_EQ(form->controls.seGamesCount.value(), 10);
    EXPECT_EQ(form->PlayerSlots[1].Name, std::string(200, 'n'));
    EXPECT_EQ(form->PlayerSlots[2].Name, "short");
    EXPECT_TRUE(form->PlayerSlots[1].IsAI);
    EXPECT_EQ(form->P1_idx, 0);
    EXPECT_EQ(form->P2_idx, 1);
}

TEST_F(StateFileTest, BackupIsReadOnlyWhenTheMainFileIsMissing)
{
    const std::string backup
        = Crlf({ "[General]", "PCnt=2", "[" HRAC " 1]", "Name=b1", "[" HRAC " 2]", "Name=b2" });
    WriteState(BackupPath(), backup);
    WriteMain(
        Crlf({ "[General]", "PCnt=2", "[" HRAC " 1]", "Name=m1", "[" HRAC " 2]", "Name=m2" }));
    Load();
    EXPECT_EQ(Names(), (std::vector<std::string> { "m1", "m2" }));

    RemoveFile(MainPath());
    Load();
    EXPECT_EQ(Names(), (std::vector<std::string> { "b1", "b2" }));

    // A damaged main file is still the one read.
    WriteMain("\x01garbage\r\n[[[\r\n");
    Load();
    EXPECT_TRUE(form->Roster.empty());
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(StateFileTest, NoFileShowsNotFoundAndKeepsTheRoster)
{
    StartThreeBrains();
    form->TournamentFinished = true;
    Load();
    EXPECT_EQ(view.messages, (std::vector<std::string> { "Turnaj nenalezen!" }));
    EXPECT_EQ(form->Roster.size(), 3u);
    EXPECT_TRUE(form->controls.bbReplay.enabled());
    EXPECT_FALSE(form->controls.bbContinueTournament.enabled());
    EXPECT_FALSE(FileExists(MainPath()));
}

TEST_F(StateFileTest, ImpossibleCountOrPairIsReported)
{
    StartThreeBrains();
    WriteMain(Crlf({ "[General]", "PCnt=2000000000" }));
    Load();
    EXPECT_EQ(form->Roster.size(), 3u) << "nothing replaced";
    ASSERT_FALSE(form->controls.mmLog.lines().empty());
    EXPECT_EQ(form->controls.mmLog.lines().back(),
        "Too many brains (2000000000) in " + MainPath() + "LoadTournament");

    WriteMain(Crlf({ "[General]", "PCnt=2", "P2_idx=5" }));
    Load();
    EXPECT_EQ(form->controls.mmLog.lines().back(),
        "Bad pair 0, 5 of 2 brains in " + MainPath() + "LoadTournament");
    EXPECT_FALSE(form->ReplayMode());
}

} // namespace
} // namespace korvane::test
