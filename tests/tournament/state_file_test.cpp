#include "core/text_util.h"
#include "cup_fixture.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "tournament/state_check.h"

#include <array>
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

// The lines of a player section as a full save writes them: the name, the twelve counters (the
// two think times as "*": they depend on the clock) and the cells of the brain's column.
std::vector<std::string> PlayerLines(int number, const std::string& name,
    const std::array<int, 8>& counters, int errors, const std::vector<std::string>& cells)
{
    std::vector<std::string> lines { StrFormat("[Hráč %d]", number), "Name=" + name };
    const char* keys[] = { "WinStart", "WinNotStart", "WinStartSum", "WinNotStartSum", "Lose",
        "LoseSum", "Tie", "MovesCount" };
    for (int i = 0; i < 8; ++i)
        lines.push_back(StrFormat("%s=%d", keys[i], counters[i]));
    lines.push_back("ThinkTime=*");
    lines.push_back("MaxThink=*");
    lines.push_back(StrFormat("ErrCount=%d", errors));
    lines.push_back("TOCOunt=0");
    for (std::size_t row = 0; row < cells.size(); ++row)
        lines.push_back(StrFormat("Cell%zu=", row) + cells[row]);
    return lines;
}

// One seat's keys; the one "AI" key, written for both seats, stands before side 1's.
std::vector<std::string> SideLines(int side, const std::string& name, int p1Win, int p2Win)
{
    const std::string s = std::to_string(side);
    std::vector<std::string> lines { s + "Name=" + name, s + "MovesPlayed=0",
        s + "P1Win=" + std::to_string(p1Win), s + "P2Win=" + std::to_string(p2Win), s + "P1Err=0",
        s + "Tie=0" };
    if (side == 1)
        lines.insert(lines.begin(), "AI=1");
    return lines;
}

using Pair = std::pair<std::string, std::string>;

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

// A line "Key=*" takes any think time a clock can give.
void ExpectStateLines(
    const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& want = expected[i];
        if (want.size() > 1 && want.back() == '*' && want[want.size() - 2] == '=') {
            const std::string key = want.substr(0, want.size() - 1);
            double days = -1;
            EXPECT_EQ(actual[i].rfind(key, 0), 0u) << "line " << i;
            EXPECT_TRUE(
                IniFile::ParseFloat(actual[i].substr(key.size()), days) && days >= 0 && days < 1)
                << actual[i];
        } else {
            EXPECT_EQ(actual[i], want) << "line " << i;
        }
    }
}

class StateFileTest : public CupTest {
protected:
    std::string MainPath() { return home.file("Test/Brondel.trn"); }
    std::string BackupPath() { return home.file("Test/BrondelBck.trn"); }

    // A tournament of three brains as a start leaves it before its first save.
    void StartThreeBrains()
    {
        tournament->SetSettings(QuickSettings({ "pbrain-alfa", "hráč-beta", "pbrain-gama" }, 4));
        tournament->Roster.clear();
        for (const std::string& name : tournament->Settings().brains)
            tournament->Roster.push_back(std::make_unique<TournamentPlayer>(name));
        tournament->TournamentMode = true;
        tournament->GameFinished = false;
    }

    void WriteMain(const std::string& bytes) { WriteState(MainPath(), bytes); }

    void WriteState(const std::string& path, const std::string& bytes)
    {
        EnsureDirectory(home.file("Test"));
        WriteFileAtomically(path, bytes);
    }

    bool Load() { return tournament->LoadTournament(); }

    // The mid-match state read back, then saved afresh: the initial save first, then the full
    // save of the pair (0, 2) three games into its match, side 2 to start the fourth.
    void SaveMidMatch()
    {
        WriteMain(MidMatchState);
        ASSERT_TRUE(Load());
        RemoveFile(MainPath());
        RemoveFile(BackupPath());
        tournament->GameFinished = false;
        tournament->SaveNewTournament();
        ASSERT_EQ(ReadBytes(MainPath()), InitialState);
        ASSERT_EQ(ReadBytes(BackupPath()), InitialState);
        tournament->GameFinished = true;
        game->CurPlayerIndex = 2;
        tournament->StartSide = 2;
        tournament->SaveTournament(0, 2);
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& player : tournament->Roster)
            names.push_back(player->Name);
        return names;
    }
};

TEST_F(StateFileTest, SavesWriteTheFormatToBothFiles)
{
    StartThreeBrains();
    tournament->SaveNewTournament();
    EXPECT_EQ(ReadBytes(MainPath()), InitialState);
    EXPECT_EQ(ReadBytes(BackupPath()), InitialState);

    SaveMidMatch();
    EXPECT_EQ(ReadBytes(MainPath()), MidMatchState);
    EXPECT_EQ(ReadBytes(BackupPath()), MidMatchState);

    // A new tournament erases what the saves of the old one wrote.
    tournament->GameFinished = false;
    tournament->SaveNewTournament();
    EXPECT_EQ(ReadBytes(MainPath()), InitialState);
    EXPECT_EQ(ReadBytes(BackupPath()), InitialState);
}

TEST_F(StateFileTest, FinishedSaveRewritesOnlyTheCountsAndFlags)
{
    SaveMidMatch();
    tournament->TournamentFinished = true;
    tournament->GamesPlayed = 4;
    tournament->SaveTournament(1, 2);
    std::string expected = MidMatchState;
    expected.replace(expected.find("TournamentFinished=0"), 20, "TournamentFinished=1");
    EXPECT_EQ(ReadBytes(MainPath()), expected);
    EXPECT_EQ(ReadBytes(BackupPath()), expected);
}

// Quick saves leave the backup behind the main file for a moment; a stop brings it up to the
// last save.
TEST_F(StateFileTest, AStopLeavesTheBackupWithTheLastSave)
{
    SaveMidMatch();
    tournament->GamesPlayed = 4;
    tournament->SaveTournament(0, 2);
    ASSERT_NE(ReadBytes(MainPath()), MidMatchState);
    tournament->Stop();
    EXPECT_EQ(ReadBytes(BackupPath()), ReadBytes(MainPath()));
}

TEST_F(StateFileTest, AFailedWriteRaisesAndLeavesTheMainFileAlone)
{
    SaveMidMatch();
    // Once the backup saved before is on the disk, the next save writes the backup too.
    tournament->WaitForSavesOnDisk();
    RemoveFile(BackupPath());
    std::filesystem::create_directory(BackupPath());
    tournament->GamesPlayed = 4;
    try {
        tournament->SaveTournament(0, 2);
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + BackupPath());
    }
    EXPECT_EQ(ReadBytes(MainPath()), MidMatchState)
        << "the backup goes first, so nothing reached the main file";
}

// START saves the whole first pair before any brain has moved, so a crash during the first game
// leaves a file that names every brain and the pair being played.
TEST_F(StateFileTest, StartSavesTheFirstPairBeforeTheFirstMove)
{
    tournament->SetSettings(CupSettings());
    tournament->StartTournament();
    const std::vector<std::string> cells = { "", "", "" };
    std::vector<std::string> expected { "[General]", "PCnt=3", "GCnt=3", "GamesPlayed=0",
        "GameFinished=0", "TournamentFinished=0", "CurPlayerIndex=1", "P1_idx=0", "P2_idx=1",
        "StartPlayer=1" };
    Append(expected, SideLines(1, Alfa, 0, 0));
    Append(expected, SideLines(2, Beta, 0, 0));
    Append(expected, PlayerLines(1, Alfa, {}, 0, { Alfa, "", "", "" }));
    Append(expected, PlayerLines(2, Beta, {}, 0, { Beta, "", "", "" }));
    Append(expected, { "[Hráč 3]", "Name=" + Gama });
    for (std::string& line : expected)
        if (line == "ThinkTime=*" || line == "MaxThink=*")
            line.back() = '0';
    EXPECT_EQ(ReadBytes(MainPath()), JoinLinesCrLf(expected));
    EXPECT_EQ(ReadBytes(BackupPath()), JoinLinesCrLf(expected));
    EXPECT_TRUE(plays.games.empty()) << "the first game is still on";
    ASSERT_TRUE(WaitForEnd());
}

// At each game's start the file holds the pair about to play, its seats and the games played:
// a match's first game saves them with the side that starts; a later game of the match finds the
// save of the game before it (a continue from there starts the same game, see ResumeTest).
TEST_F(StateFileTest, EveryGameStartFindsItsPairSeatsAndGamesSaved)
{
    std::vector<IniFile> saves;
    std::string atLastEnd;
    std::vector<bool> sameAsAtLastEnd;
    plays.gameFinished = [&](int) { atLastEnd = ReadBytes(MainPath()); };
    plays.gameStarted = [&] {
        saves.emplace_back(MainPath());
        saves.back().Load();
        sameAsAtLastEnd.push_back(ReadBytes(MainPath()) == atLastEnd);
    };
    ASSERT_TRUE(PlayToEnd(CupSettings()));
    ASSERT_EQ(saves.size(), 9u);
    ASSERT_EQ(plays.games.size(), 9u);
    for (std::size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(i);
        const IniFile& s = saves[i];
        const PlayedGame& played = plays.games[i];
        EXPECT_EQ(s.ReadInteger("General", "GamesPlayed", -1), played.gameInMatch);
        EXPECT_EQ(s.ReadInteger("General", "P1_idx", -1), played.first);
        EXPECT_EQ(s.ReadInteger("General", "P2_idx", -1), played.second);
        EXPECT_EQ(s.ReadString("General", "1Name", ""), tournament->Roster[played.first]->Name);
        EXPECT_EQ(s.ReadString("General", "2Name", ""), tournament->Roster[played.second]->Name);
        EXPECT_FALSE(s.ValueExists("General", "MatchCredited"));
        const bool firstOfMatch = played.gameInMatch == 0;
        EXPECT_EQ(s.ReadBool("General", "GameFinished", true), !firstOfMatch);
        if (firstOfMatch) {
            EXPECT_EQ(s.ReadInteger("General", "StartPlayer", 0), played.StartingSide());
            EXPECT_EQ(s.ReadInteger("General", "CurPlayerIndex", 0), played.StartingSide());
        }
        EXPECT_EQ(sameAsAtLastEnd[i], !firstOfMatch);
    }
}

TEST_F(StateFileTest, FinishedCupLeavesEveryCounterAndCellInTheFile)
{
    ASSERT_TRUE(PlayToEnd(CupSettings()));
    // The last match's saves stay; the end rewrites only the counts and flags.
    std::vector<std::string> expected { "[General]", "PCnt=3", "GCnt=3", "GamesPlayed=3",
        "GameFinished=1", "TournamentFinished=1", "CurPlayerIndex=2", "P1_idx=1", "P2_idx=2",
        "StartPlayer=1" };
    Append(expected, SideLines(1, Beta, 2, 1));
    Append(expected, SideLines(2, Gama, 0, 0));
    expected.push_back("MatchCredited=1");
    Append(expected,
        PlayerLines(1, Alfa, { 2, 0, 4, 1, 0, 1, 0, 19 }, 0, { Alfa, "", "02 01 03", "03 00 03" }));
    Append(expected,
        PlayerLines(2, Beta, { 1, 0, 3, 1, 1, 2, 0, 18 }, 0, { Beta, "01 02 00", "", "03 00 03" }));
    Append(expected,
        PlayerLines(3, Gama, { 0, 0, 0, 0, 2, 6, 0, 6 }, 6, { Gama, "00 03 00", "00 03 00", "" }));
    ExpectStateLines(TournamentFileLines("Brondel.trn"), expected);
    EXPECT_EQ(ReadBytes(BackupPath()), ReadBytes(MainPath()));

    const std::vector<std::string> errors = TournamentFileLines("Brondel.err");
    ASSERT_EQ(errors.size(), 2u + 6u + 1u);
    EXPECT_EQ(errors[0].rfind("START TURNAJE ", 0), 0u);
    EXPECT_EQ(errors[1], "Sem se zapisují Errors");
    EXPECT_NE(errors[2].find("TAH [19,19]"), std::string::npos) << errors[2];
    EXPECT_EQ(errors.back().rfind("KONEC TURNAJE ", 0), 0u);
}

TEST_F(StateFileTest, LoadRebuildsRosterTablesAndPair)
{
    SaveMidMatch();
    RestartOrganiser();
    ASSERT_TRUE(Load());

    EXPECT_FALSE(tournament->ReplayMode());
    const std::vector<std::string> names { "pbrain-alfa", "hráč-beta", "pbrain-gama" };
    EXPECT_EQ(plays.roster, names);
    EXPECT_EQ(tournament->Settings().brains, names);
    ASSERT_EQ(tournament->Roster.size(), 3u);
    const TournamentPlayer& gama = *tournament->Roster[2];
    EXPECT_EQ(gama.WinStart, 1);
    EXPECT_EQ(gama.LoseSum, 2);
    EXPECT_EQ(gama.ErrCount, 1);
    EXPECT_EQ(gama.MovesCount, 21);
    EXPECT_EQ(gama.MaxThink, 0.333333333333333) << "15 significant digits on disk";
    EXPECT_DOUBLE_EQ(tournament->Roster[0]->ThinkTime, 0.0125);
    EXPECT_EQ(plays.loadedGamesCount, 4);
    EXPECT_EQ(tournament->Settings().gamesPerPair, 4);
    EXPECT_EQ(tournament->GamesPlayed, 3);
    EXPECT_EQ(tournament->firstBrainIndex, 0);
    EXPECT_EQ(tournament->secondBrainIndex, 2);
    EXPECT_EQ(game->PlayerSlots[1].P2Win, 1);
    EXPECT_EQ(game->PlayerSlots[2].MovesPlayed, 11);
    EXPECT_FALSE(game->PlayerSlots[1].IsAI) << "one key holds side 2's flag for both";
    ASSERT_FALSE(plays.pairs.empty());
    EXPECT_EQ(plays.pairs.back(), Pair("pbrain-alfa", "pbrain-gama"));

    // Cross cells from the file, names in both headers, every summary shown.
    const TableCells cross = tournament->CrossTableCells();
    EXPECT_EQ(cross[1][3], "02 01 03");
    EXPECT_EQ(cross[3][1], "01 02 00");
    EXPECT_EQ(cross[2][1], "");
    EXPECT_EQ(cross[0][2], "hráč-beta");
    EXPECT_EQ(cross[2][0], "hráč-beta");
    EXPECT_EQ(cross[3][4], "01 02 03");
    EXPECT_EQ(cross[3][8], " 17.142857") << "2057.142857 s a move, minutes dropped";
    EXPECT_EQ(cross[2][4], "00 00 00") << "a loaded tournament shows every brain's summary";

    // Game 4 comes next, started by side 2 after the flip before it.
    EXPECT_TRUE(tournament->GameFinished);
    EXPECT_EQ(game->CurPlayerIndex, 1);
    EXPECT_EQ(tournament->StartSide, 1);
    EXPECT_EQ(plays.loadedFinished, false);
}

TEST_F(StateFileTest, InitialFormLoadsTheFirstPair)
{
    WriteMain(InitialState);
    tournament->firstBrainIndex = 1;
    tournament->secondBrainIndex = 2;
    tournament->GamesPlayed = 5;
    ASSERT_TRUE(Load());
    EXPECT_EQ(tournament->firstBrainIndex, 0);
    EXPECT_EQ(tournament->secondBrainIndex, 1);
    EXPECT_EQ(tournament->GamesPlayed, 0);
    ASSERT_FALSE(plays.pairs.empty());
    EXPECT_EQ(plays.pairs.back(), Pair("pbrain-alfa", "hráč-beta"));
    EXPECT_TRUE(tournament->GameFinished) << "saved before the first game had ended";
    EXPECT_EQ(tournament->StartSide, 2) << "flipped to side 1 before game 1";
}

TEST_F(StateFileTest, StartSideFollowsTheGamesPlayed)
{
    for (int played : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(played);
        SaveMidMatch();
        tournament->GameFinished = false; // a save taken at a game start
        tournament->GamesPlayed = played;
        tournament->SaveTournament(0, 2);
        ASSERT_TRUE(Load());
        EXPECT_TRUE(tournament->GameFinished);
        EXPECT_EQ(tournament->GamesPlayed, played);
        const int flippedNext = played % 2 == 1 ? 1 : 2;
        EXPECT_EQ(game->CurPlayerIndex, flippedNext);
        EXPECT_EQ(tournament->StartSide, flippedNext);
    }
}

TEST_F(StateFileTest, FinishedTournamentKeepsItsLastPair)
{
    SaveMidMatch();
    tournament->TournamentFinished = true;
    tournament->SaveTournament(1, 2);
    tournament->TournamentFinished = false;
    ASSERT_TRUE(Load());
    EXPECT_TRUE(tournament->TournamentFinished);
    EXPECT_EQ(plays.loadedFinished, true);
    EXPECT_EQ(tournament->firstBrainIndex, 0) << "the pair keys of the last match stay";
    EXPECT_EQ(tournament->secondBrainIndex, 2);
    EXPECT_EQ(tournament->CrossTableCells()[1][3], "02 01 03");
}

TEST_F(StateFileTest, MissingAndMalformedValuesLoadTheirDefaults)
{
    // Finished, so that the loaded pair does not rename the seats after the brain list.
    const std::string longName(250, 'n');
    WriteMain(Crlf({ "[General]", "PCnt=5", "GCnt=x", "TournamentFinished=1", "2Name=short" })
        + "1Name=" + longName + "\r\n"
        + Crlf({ "[" HRAC " 1]", "Name=a", "ThinkTime=0,5", "MaxThink=0.25", "WinStart=1.5",
            "Cell2=2 1 3", "Cell3=01 02 03 04", "[" HRAC " 2]", "Name=b", "Cell1=x", "[" HRAC " 3]",
            "Name=c", "[" HRAC " 4]", "Name=d", "[" HRAC " 5]", "MovesCount=0x10" }));
    TournamentSettings s = QuickSettings();
    s.gamesPerPair = 7;
    tournament->SetSettings(s);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Names(), (std::vector<std::string> { "a", "b", "c", "d", "Hráč 5" }));
    EXPECT_EQ(plays.roster.at(4), "Hráč 5");
    const TableCells cross = tournament->CrossTableCells();
    EXPECT_EQ(cross[5][0], "Hráč 5");
    // Cells are read as numbers and spelt anew; text that is no score is no result.
    EXPECT_EQ(cross[1][2], "02 01 03");
    EXPECT_EQ(cross[1][3], "");
    EXPECT_EQ(cross[2][1], "");
    EXPECT_EQ(tournament->Roster[4]->MovesCount, 16);
    EXPECT_EQ(tournament->Roster[0]->ThinkTime, 0) << "',' is not the decimal separator";
    EXPECT_EQ(tournament->Roster[0]->MaxThink, 0.25);
    EXPECT_EQ(tournament->Roster[0]->WinStart, 0);
    EXPECT_EQ(tournament->Settings().gamesPerPair, 10);
    EXPECT_EQ(game->PlayerSlots[1].Name, std::string(200, 'n'));
    EXPECT_EQ(game->PlayerSlots[2].Name, "short");
    EXPECT_TRUE(game->PlayerSlots[1].IsAI);
    EXPECT_EQ(tournament->firstBrainIndex, 0);
    EXPECT_EQ(tournament->secondBrainIndex, 1);
}

TEST_F(StateFileTest, BackupStandsInOnlyForAMissingMainFile)
{
    WriteState(BackupPath(),
        Crlf({ "[General]", "PCnt=3", "[" HRAC " 1]", "Name=b1", "[" HRAC " 2]", "Name=b2",
            "[" HRAC " 3]", "Name=b3" }));
    WriteMain(
        Crlf({ "[General]", "PCnt=2", "[" HRAC " 1]", "Name=m1", "[" HRAC " 2]", "Name=m2" }));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Names(), (std::vector<std::string> { "m1", "m2" }));

    RemoveFile(MainPath());
    ASSERT_TRUE(Load());
    EXPECT_EQ(Names(), (std::vector<std::string> { "b1", "b2", "b3" }));
    // A save then starts from the backup too, so the third brain's section is kept.
    tournament->SaveTournament(0, 1);
    IniFile main(MainPath());
    ASSERT_TRUE(main.Load());
    EXPECT_EQ(main.ReadString("Hráč 3", "Name", ""), "b3");
    EXPECT_EQ(ReadBytes(MainPath()), ReadBytes(BackupPath()));

    // A damaged main file with no sound backup is rejected and replaces nothing.
    RemoveFile(BackupPath());
    WriteMain("\x01garbage\r\n[[[\r\n");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(recorder.notices.empty());
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back(),
        "Damaged tournament file " + MainPath() + ", line 1: not a section or a key: \"\\x01garbage\"LoadTournament");
    EXPECT_EQ(Names(), (std::vector<std::string> { "b1", "b2", "b3" }));
}

// The ways a state file is found damaged, with the first bad line each names.
TEST(StateCheckTest, NamesTheFirstBadLine)
{
    struct Case {
        std::string text;
        int line;
        std::string fault;
    };
    const std::string good = Cp1250ToUtf8(MidMatchState);
    for (const Case& c : {
             Case { "", 0, "the file is empty" },
             Case { " \r\n\r\n", 0, "the file is empty" },
             Case { good.substr(0, good.size() / 2), 2, "PCnt=3, but there is no section [Hráč 2]" },
             Case { good.substr(0, good.size() - 2), 61, "the file ends in the middle of a line" },
             Case { "[General]\r\nPCnt=9999\r\nGCnt=2\r\n", 2, "PCnt=9999, but there is no section [Hráč 1]" },
             Case { "[General]\r\nPCnt=2000000000\r\n", 2, "PCnt=2000000000: a tournament has 2 to 9999 brains" },
             Case { "[General]\r\nPCnt=x\r\n", 2, "PCnt=x is not a number" },
             Case { "[General]\r\nGCnt=2\r\n", 1, "[General] has no PCnt" },
             Case { "PCnt=2\r\n", 1, "not a section or a key: \"PCnt=2\"" },
             Case { "[Hráč 1]\r\nName=a\r\n", 0, "there is no [General] section" },
             Case { "[General\r\n", 1, "a broken section header \"[General\"" },
             Case { "[General]\r\nPCnt=2\r\nP2_idx=2\r\n[Hráč 1]\r\n[Hráč 2]\r\n", 3,
                 "the pair 0, 2 is not a pair of 2 brains" },
             Case { "[General]\r\nPCnt=2\r\nP2_idx=0\r\n[Hráč 1]\r\n[Hráč 2]\r\n", 3,
                 "the pair 0, 0 is not a pair of 2 brains" },
             Case { "[General]\r\nPCnt=2\r\n[Hráč 1]\r\n[Hráč 2]\r\n[hráč 1]\r\n", 5,
                 "the section \"[hráč 1]\" appears a second time" },
             Case { "[General]\r\nPCnt=2\r\nGCnt=4\r\nGamesPlayed=5\r\n[Hráč 1]\r\n[Hráč 2]\r\n", 4,
                 "GamesPlayed=5 of 4 games a pair" },
             // Every count is held to what a tournament can reach, as PCnt is.
             Case { "[General]\r\nPCnt=2\r\nGCnt=2000000000\r\n[Hráč 1]\r\n[Hráč 2]\r\n", 3,
                 "GCnt=2000000000: a pair plays 1 to 10000 games" },
             Case { "[General]\r\nPCnt=2\r\nGCnt=0\r\n[Hráč 1]\r\n[Hráč 2]\r\n", 3,
                 "GCnt=0: a pair plays 1 to 10000 games" },
             Case { "[General]\r\nPCnt=2\r\n2P2Win=-1\r\n[Hráč 1]\r\n[Hráč 2]\r\n", 3,
                 "[General] 2P2Win=-1 is out of its range 0..10000" },
             Case { "[General]\r\nPCnt=3\r\n[Hráč 1]\r\n[Hráč 2]\r\nWinStart=3\r\n[Hráč 3]\r\n", 5,
                 "[Hráč 2] WinStart=3 is out of its range 0..2" },
             Case { "[General]\r\nPCnt=2\r\n[Hráč 1]\r\nLoseSum=2147483647\r\n[Hráč 2]\r\n", 4,
                 "[Hráč 1] LoseSum=2147483647 is out of its range 0..10000" },
             // A file of zeros is shown as what it holds, its quote closed.
             Case { std::string("[General]\r\n") + std::string(4, '\0') + "\r\n", 2,
                 "not a section or a key: \"\\x00\\x00\\x00\\x00\"" },
         }) {
        SCOPED_TRACE(c.text);
        const std::optional<StateFault> fault = CheckStateText(c.text);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->line, c.line);
        EXPECT_EQ(fault->text, c.fault);
    }
    EXPECT_FALSE(CheckStateText(good).has_value());
    EXPECT_FALSE(CheckStateText(Cp1250ToUtf8(InitialState)).has_value());
    // A finished tournament keeps the pair of its last match, whatever it was.
    EXPECT_FALSE(CheckStateText("[General]\r\nPCnt=2\r\nTournamentFinished=1\r\nP1_idx=7\r\n[Hráč 1]\r\n[Hráč 2]\r\n"));
}

// Damage of the main file, each of the kinds a crash, a full disk or a hand can leave.
std::vector<std::pair<std::string, std::string>> DamagedStates()
{
    return { { "cut in half", MidMatchState.substr(0, MidMatchState.size() / 2) }, { "empty", "" },
        { "junk", "\x7f\x45LF\x02\x01\x01\r\n\xff\xfe" }, { "PCnt=9999", "[General]\r\nPCnt=9999\r\nGCnt=4\r\n" } };
}

TEST_F(StateFileTest, ADamagedMainFileGivesWayToTheSoundBackupAndIsMendedByTheNextSave)
{
    for (const auto& [damage, bytes] : DamagedStates()) {
        SCOPED_TRACE(damage);
        WriteState(BackupPath(), MidMatchState);
        WriteMain(bytes);
        log.SetMessageFile(home.file("Test/KorvaneMsg.log"));
        ASSERT_TRUE(Load());
        EXPECT_EQ(Names(), (std::vector<std::string> { "pbrain-alfa", "hráč-beta", "pbrain-gama" }));
        EXPECT_EQ(tournament->GamesPlayed, 3);
        const std::string logged = ReadBytes(home.file("Test/KorvaneMsg.log"));
        EXPECT_NE(logged.find("Damaged tournament file " + MainPath()), std::string::npos) << logged;
        EXPECT_NE(logged.find("loading " + BackupPath() + " instead"), std::string::npos) << logged;
        // The next save starts from the backup: both files hold the same sound state again.
        tournament->SaveTournament(0, 2);
        EXPECT_EQ(CheckStateFile(MainPath()), "");
        EXPECT_EQ(ReadBytes(MainPath()), ReadBytes(BackupPath()));
        EXPECT_NE(ReadBytes(MainPath()).find("Cell3=02 01 03"), std::string::npos);
        RemoveFile(home.file("Test/KorvaneMsg.log"));
    }
}

// A save starts from its own last state only while the main file is the one it put in place: a
// file replaced since, sound or damaged, is read again, as a save after a load reads it.
TEST_F(StateFileTest, ASaveReadsAgainAMainFileReplacedSinceTheLastSave)
{
    const std::string note = "[Note]\r\nKept=1\r\n";
    SaveMidMatch();
    WriteMain(MidMatchState + note);
    tournament->SaveTournament(0, 2);
    EXPECT_NE(ReadBytes(MainPath()).find(note), std::string::npos) << "the file as replaced is the save's base";

    tournament->SaveTournament(0, 2);
    WriteState(BackupPath(), MidMatchState + "[Other]\r\nFrom=backup\r\n");
    WriteMain(DamagedStates().front().second);
    tournament->SaveTournament(0, 2);
    EXPECT_EQ(CheckStateFile(MainPath()), "");
    EXPECT_NE(ReadBytes(MainPath()).find("From=backup"), std::string::npos) << "a damaged main file gives way to the backup";
}

TEST_F(StateFileTest, WithBothFilesDamagedNothingIsLoadedOrWritten)
{
    for (const auto& [damage, bytes] : DamagedStates()) {
        SCOPED_TRACE(damage);
        StartThreeBrains();
        WriteMain(bytes);
        WriteState(BackupPath(), "[General]\r\nPCnt=3\r\nGCnt=4\r\n[Hráč 1]\r\n");
        recorder.reports.clear();
        EXPECT_FALSE(Load());
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_EQ(recorder.reports[0].rfind("Damaged tournament file " + MainPath(), 0), 0u) << recorder.reports[0];
        EXPECT_EQ(Names(), (std::vector<std::string> { "pbrain-alfa", "hráč-beta", "pbrain-gama" }));
        EXPECT_THROW(tournament->SaveTournament(0, 1), FileWriteError);
        EXPECT_EQ(ReadBytes(MainPath()), bytes);
        EXPECT_EQ(ReadBytes(BackupPath()), "[General]\r\nPCnt=3\r\nGCnt=4\r\n[Hráč 1]\r\n");
    }
}

// A continued tournament counts the error pictures its folder holds already: a brain that had
// its twenty before the crash gets no more.
TEST_F(StateFileTest, ErrorPicturesSavedBeforeALoadCountAgainstTheBrains)
{
    WriteMain(MidMatchState);
    for (int game = 0; game < 19; ++game)
        WriteFileAtomically(home.file(StrFormat("Test/ERR0103pbpb%02d.png", game)), "picture");
    WriteFileAtomically(home.file("Test/ERR0102pbhr00.bmp"), "an old picture counts for nothing");
    ASSERT_TRUE(Load());
    tournament->firstBrainIndex = 0;
    tournament->secondBrainIndex = 1;
    EXPECT_TRUE(tournament->ClaimErrorPicture()) << "brain 1 has its twentieth";
    EXPECT_TRUE(tournament->ClaimErrorPicture()) << "a second report of the same game";
    tournament->GamesPlayed = 1;
    EXPECT_FALSE(tournament->ClaimErrorPicture());
    tournament->firstBrainIndex = 1;
    tournament->secondBrainIndex = 2;
    EXPECT_TRUE(tournament->ClaimErrorPicture()) << "brain 3 has its twentieth";
    EXPECT_EQ(tournament->ErrorPictureName(), "ERR0203pbpb01.png");
    tournament->GamesPlayed = 2;
    EXPECT_FALSE(tournament->ClaimErrorPicture());
}

TEST_F(StateFileTest, NoFileGivesNotFoundAndKeepsTheRoster)
{
    StartThreeBrains();
    tournament->TournamentFinished = true;
    EXPECT_FALSE(Load());
    EXPECT_EQ(recorder.notices, (std::vector<std::string> { "Turnaj nenalezen!" }));
    EXPECT_EQ(tournament->Roster.size(), 3u);
    EXPECT_EQ(plays.loadedFinished, true);
    EXPECT_FALSE(FileExists(MainPath()));
}

TEST_F(StateFileTest, ImpossibleCountOrPairIsReportedAndReplacesNothing)
{
    struct Case {
        std::string file;
        std::string report;
    };
    const std::string prefix = "Damaged tournament file " + MainPath() + ", line ";
    for (const Case& c : {
             Case { Crlf({ "[General]", "PCnt=2000000000", "GCnt=9" }),
                 prefix + "2: PCnt=2000000000: a tournament has 2 to 9999 brains" },
             Case { Crlf({ "[General]", "PCnt=2", "GCnt=9", "P2_idx=5", "[" HRAC " 1]", "Name=x", "[" HRAC " 2]" }),
                 prefix + "4: the pair 0, 5 is not a pair of 2 brains" },
             Case { Crlf({ "[General]", "PCnt=2", "GCnt=9", "P1_idx=-1", "[" HRAC " 1]", "[" HRAC " 2]" }),
                 prefix + "4: the pair -1, 1 is not a pair of 2 brains" },
         }) {
        SCOPED_TRACE(c.report);
        StartThreeBrains();
        tournament->GamesPlayed = 2;
        WriteMain(c.file);
        EXPECT_FALSE(Load());
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_EQ(recorder.reports.back(), c.report + "LoadTournament");
        EXPECT_EQ(Names(), (std::vector<std::string> { "pbrain-alfa", "hráč-beta", "pbrain-gama" }))
            << "nothing replaced";
        EXPECT_EQ(tournament->Settings().gamesPerPair, 4);
        EXPECT_EQ(tournament->GamesPlayed, 2);
        EXPECT_FALSE(tournament->ReplayMode());
    }
}

// A single match played from a loaded tournament (the game panel's START) credits nobody and
// writes no state, record or error line.
TEST_F(StateFileTest, AMatchOutsideTheTournamentLeavesTablesCountersAndFilesAlone)
{
    // Saved with program seats, or the match would wait for a person's click.
    std::string state = MidMatchState;
    state.replace(state.find("AI=0"), 4, "AI=1");
    WriteMain(state);
    ASSERT_TRUE(Load());
    const std::vector<std::string> standing = Standing();
    const TableCells sides = tournament->StartSideTableCells();
    const auto files = FolderFiles();

    TournamentSettings s = tournament->Settings();
    s.gamesPerPair = 2;
    tournament->SetSettings(s);
    tournament->StartMatch(Alfa, Beta);
    ASSERT_TRUE(WaitUntil([&] { return recorder.matchEnded; }, 30000));
    ASSERT_EQ(plays.games.size(), 2u);
    EXPECT_EQ(plays.games[0].outcome.winner, 1);
    EXPECT_EQ(plays.games[1].outcome.winner, 2) << "the second game is Beta's start";
    EXPECT_EQ(plays.lastPlayed, 2) << "outside a tournament the progress counts the match";
    EXPECT_EQ(plays.lastTotal, 2);
    EXPECT_EQ(Standing(), standing);
    EXPECT_EQ(tournament->StartSideTableCells(), sides);
    EXPECT_EQ(FolderFiles(), files);
}

} // namespace
} // namespace korvane::test
