#include "tournament/tournament.h"

#include "core/text_util.h"
#include "platform/codepage.h"
#include "platform/disk_sync.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "tournament/elapsed_time_file.h"
#include "tournament/state_check.h"
#include "tournament/tournament_files.h"
#include "tournament/tournament_rules.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace korvane {

namespace {

constexpr const char* GeneralSection = "General";
constexpr const char* NotFoundText = "Turnaj nenalezen!";
// The section of the pairs dealt over the link, written by the dealer.
constexpr const char* LinkSection = "Link";
constexpr const char* PairFirstHalfKey = "PairFirstHalf";
// The game pair of the saved match that this organiser plays, when the link dealt one.
constexpr const char* GamePairKey = "GamePair";
// Games the state counts that results.csv has no line of.
constexpr const char* UnlistedGamesKey = "UnlistedGames";

std::string PlayerSection(int number)
{
    return StrFormat("Hráč %d", number);
}

std::string SideKey(int side, const char* key)
{
    return std::to_string(side) + key;
}

// The league of a tournament other than 20 x 20 freestyle; absent, as in every file written
// before boards could change size, it is 20 x 20 freestyle.
constexpr const char* BoardSizeKey = "BoardSize";
constexpr const char* RuleKey = "Rule";

void SaveLeague(IniFile& ini, const League& league)
{
    if (league.IsClassic()) {
        ini.DeleteKey(GeneralSection, BoardSizeKey);
        ini.DeleteKey(GeneralSection, RuleKey);
        return;
    }
    ini.WriteInteger(GeneralSection, BoardSizeKey, league.boardSize);
    ini.WriteString(GeneralSection, RuleKey, RuleName(league.rule));
}

// The saved league; a size or a rule this organiser does not know raises.
League LoadLeague(const IniFile& ini)
{
    League league;
    league.boardSize = ini.ReadInteger(GeneralSection, BoardSizeKey, DefaultBoardSize);
    const std::string rule = ini.ReadString(GeneralSection, RuleKey, RuleName(GameRule::Freestyle));
    const auto parsed = ParseRule(rule);
    if (!IsValidBoardSize(league.boardSize) || !parsed)
        throw std::runtime_error(StrFormat("Unknown board size %d or rule '%s' in %s", league.boardSize,
            rule.c_str(), ini.path().c_str()));
    league.rule = *parsed;
    return league;
}

std::string CellKey(int row)
{
    return StrFormat("Cell%d", row);
}

// The games of a brain's match against the brain of the row.
std::string GamesKey(int row)
{
    return StrFormat("Games%d", row);
}

// The key, in the section of the lower brain of a match, of the match's game pairs.
std::string GamePairsKey(int other)
{
    return StrFormat("GamePairs%d", other + 1);
}

// "0 1 4 2 0": the pairs by the first brain's points 0, 0.5, 1, 1.5 and 2.
std::string CountsText(const PentanomialCounts& pairs)
{
    std::string text;
    for (int count : pairs.counts)
        text += (text.empty() ? "" : " ") + std::to_string(count);
    return text;
}

std::optional<PentanomialCounts> ParseCounts(const std::string& text)
{
    std::istringstream in(text);
    PentanomialCounts pairs;
    for (int& count : pairs.counts)
        if (!(in >> count) || count < 0)
            return std::nullopt;
    std::string rest;
    if (in >> rest)
        return std::nullopt;
    return pairs;
}

// One player section: the name only, or the name and every counter in their fixed order.
void SavePlayerSection(
    IniFile& ini, const std::string& section, const TournamentPlayer& p, bool full)
{
    ini.WriteString(section, "Name", p.Name);
    if (!full)
        return;
    ini.WriteInteger(section, "WinStart", p.WinStart);
    ini.WriteInteger(section, "WinNotStart", p.WinNotStart);
    ini.WriteInteger(section, "WinStartSum", p.WinStartSum);
    ini.WriteInteger(section, "WinNotStartSum", p.WinNotStartSum);
    ini.WriteInteger(section, "Lose", p.Lose);
    ini.WriteInteger(section, "LoseSum", p.LoseSum);
    ini.WriteInteger(section, "Tie", p.Tie);
    ini.WriteInteger(section, "MovesCount", p.MovesCount);
    ini.WriteFloat(section, "ThinkTime", p.ThinkTime);
    ini.WriteFloat(section, "MaxThink", p.MaxThink);
    ini.WriteInteger(section, "ErrCount", p.ErrCount);
    ini.WriteInteger(section, "TOCOunt", p.TOCOunt);
}

// Every field of the record from its section; a missing name leaves the section's own name.
void LoadPlayerSection(const IniFile& ini, const std::string& section, TournamentPlayer& p)
{
    p.Name = ini.ReadString(section, "Name", section);
    p.WinStart = ini.ReadInteger(section, "WinStart", 0);
    p.WinNotStart = ini.ReadInteger(section, "WinNotStart", 0);
    p.WinStartSum = ini.ReadInteger(section, "WinStartSum", 0);
    p.WinNotStartSum = ini.ReadInteger(section, "WinNotStartSum", 0);
    p.Lose = ini.ReadInteger(section, "Lose", 0);
    p.LoseSum = ini.ReadInteger(section, "LoseSum", 0);
    p.Tie = ini.ReadInteger(section, "Tie", 0);
    p.MovesCount = ini.ReadInteger(section, "MovesCount", 0);
    p.ThinkTime = ini.ReadFloat(section, "ThinkTime", 0);
    p.MaxThink = ini.ReadFloat(section, "MaxThink", 0);
    p.ErrCount = ini.ReadInteger(section, "ErrCount", 0);
    p.TOCOunt = ini.ReadInteger(section, "TOCOunt", 0);
}

// The state a save starts from: the main file when it is sound, else a sound backup (the same
// choice a load makes), so that a damaged file never spreads to the other. A new tournament
// starts afresh when neither is sound; any other save stops, as it would drop the sections of
// the brains it does not write.
IniFile LoadSaveBase(const std::string& mainPath, const std::string& backupPath, bool newTournament,
    const StateFilePair& saved)
{
    // The main file as this organiser's last save left it: sound, and read as a load reads it.
    if (const std::string* bytes = saved.UntouchedMainBytes(mainPath)) {
        IniFile ini(mainPath);
        ini.LoadText(Cp1250ToUtf8(*bytes));
        return ini;
    }
    std::string fault;
    const SoundStateFile sound = ReadSoundStateFile(mainPath, backupPath, fault);
    if (sound.path.empty()) {
        if (!fault.empty() && !newTournament)
            throw FileWriteError(mainPath, fault);
        return IniFile(mainPath);
    }
    IniFile ini(sound.path);
    ini.LoadText(sound.text);
    return ini;
}

// The seats' names and match counters, side 1 then side 2.
void SaveSlots(IniFile& state, const std::array<PlayerSlot, 3>& seats)
{
    for (int side = 1; side <= 2; ++side) {
        const PlayerSlot& slot = seats[side];
        // One key for both sides: the second write wins.
        state.WriteBool(GeneralSection, "AI", slot.IsAI);
        state.WriteString(GeneralSection, SideKey(side, "Name"), slot.Name);
        state.WriteInteger(GeneralSection, SideKey(side, "MovesPlayed"), slot.MovesPlayed);
        state.WriteInteger(GeneralSection, SideKey(side, "P1Win"), slot.P1Win);
        state.WriteInteger(GeneralSection, SideKey(side, "P2Win"), slot.P2Win);
        state.WriteInteger(GeneralSection, SideKey(side, "P1Err"), slot.P1Err);
        state.WriteInteger(GeneralSection, SideKey(side, "Tie"), slot.Tie);
    }
}

// The seats' names and match counters of the saved pair.
void LoadSlots(std::array<PlayerSlot, 3>& seats, const IniFile& state)
{
    for (int side = 1; side <= 2; ++side) {
        PlayerSlot& slot = seats[side];
        slot.IsAI = state.ReadBool(GeneralSection, "AI", true);
        slot.Name = Utf8Prefix(
            state.ReadString(GeneralSection, SideKey(side, "Name"), "???"), MaxSlotNameLength);
        slot.MovesPlayed = state.ReadInteger(GeneralSection, SideKey(side, "MovesPlayed"), 0);
        slot.P1Win = state.ReadInteger(GeneralSection, SideKey(side, "P1Win"), 0);
        slot.P2Win = state.ReadInteger(GeneralSection, SideKey(side, "P2Win"), 0);
        slot.P1Err = state.ReadInteger(GeneralSection, SideKey(side, "P1Err"), 0);
        slot.Tie = state.ReadInteger(GeneralSection, SideKey(side, "Tie"), 0);
    }
}

// A cross cell as saved: "02 01 03" (my wins, their wins, my match points); anything else is
// no result.
std::optional<MatchScore> ParseCrossCell(const std::string& text)
{
    int wins = 0, losses = 0, points = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d %d %d%c", &wins, &losses, &points, &rest) != 3)
        return std::nullopt;
    return MatchScore { wins, losses };
}

} // namespace

void Tournament::loadCrossCells(const IniFile& state, int n)
{
    for (int col = 1; col <= n; ++col)
        for (int row = 1; row <= n; ++row) {
            m_cross[col - 1][row - 1] = ParseCrossCell(state.ReadString(PlayerSection(col), CellKey(row), ""));
            // Files without the count held matches of the full length.
            const int full = m_cross[col - 1][row - 1] ? m_settings.gamesPerPair : 0;
            m_matchGames[col - 1][row - 1] = std::max(0, state.ReadInteger(PlayerSection(col), GamesKey(row), full));
        }
    // A loaded tournament shows every brain's summary, played or not.
    m_summaryShown.assign(n, true);
}

void Tournament::countLoadedGames(int p, int q)
{
    const int n = int(Roster.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (!m_cross[i][j] && !m_cross[j][i])
                continue;
            const bool savedPair
                = !TournamentFinished && !m_gamePair && i == std::min(p, q) && j == std::max(p, q);
            // A match a sequential test ended early keeps its own count.
            const int games = savedPair ? GamesPlayed : std::max(MatchGames(i, j), MatchGames(j, i));
            Roster[i]->GamesCount += games;
            Roster[j]->GamesCount += games;
        }
}

// Rebuilds roster, tables and pair from the state. A count or a pair no roster can have raises
// before anything in memory is replaced.
void Tournament::loadState(const IniFile& state)
{
    const int n = std::max(state.ReadInteger(GeneralSection, "PCnt", 0), 0);
    if (n > MaxSavedRosterSize)
        throw std::runtime_error(StrFormat("Too many brains (%d) in %s", n, state.path().c_str()));
    const bool finished = state.ReadBool(GeneralSection, "TournamentFinished", TournamentFinished);
    const int p = state.ReadInteger(GeneralSection, "P1_idx", 0);
    const int q = state.ReadInteger(GeneralSection, "P2_idx", 1);
    const auto inRoster = [n](int index) { return index >= 0 && index < n; };
    if (!finished && !(inRoster(p) && inRoster(q)))
        throw std::runtime_error(
            StrFormat("Bad pair %d, %d of %d brains in %s", p, q, n, state.path().c_str()));
    const League league = LoadLeague(state);
    m_settings.gamesPerPair = state.ReadInteger(GeneralSection, "GCnt", 10);
    notify([&](TournamentObserver& o) { o.onGamesCountLoaded(m_settings.gamesPerPair); });
    loadOpenings(state, league, n);
    m_settings.game.league = m_tournamentLeague = league;
    m_game.SetSettings(m_settings.game);
    notify([&](TournamentObserver& o) { o.onLeagueLoaded(league); });
    GamesPlayed = state.ReadInteger(GeneralSection, "GamesPlayed", 0);
    GameFinished = state.ReadBool(GeneralSection, "GameFinished", true);
    MatchCredited = state.ReadBool(GeneralSection, "MatchCredited", false);
    const int gamePair = state.ReadInteger(GeneralSection, GamePairKey, -1);
    m_gamePair = gamePair >= 0 ? std::optional<int>(gamePair) : std::nullopt;
    m_resultsBytes = -1;
    m_unlistedGames = std::max(0, state.ReadInteger(GeneralSection, UnlistedGamesKey, 0));
    TournamentFinished = finished;
    LoadSlots(m_game.PlayerSlots, state);
    std::vector<std::unique_ptr<TournamentPlayer>> roster;
    for (int i = 1; i <= n; ++i) {
        auto player = std::make_unique<TournamentPlayer>(PlayerSection(i));
        LoadPlayerSection(state, PlayerSection(i), *player);
        roster.push_back(std::move(player));
    }
    Roster = std::move(roster);
    publishRoster();
    SetupResultTables();
    firstBrainIndex = p;
    secondBrainIndex = q;
    dealFirstIndex = 0;
    dealSecondIndex = 0;
    loadCrossCells(state, n);
    // A game pair's games are in the match's count already.
    if (!finished && !MatchCredited && !m_gamePair && m_cross[p][q])
        m_matchGames[p][q] = m_matchGames[q][p] = GamesPlayed;
    countLoadedGames(p, q);
    int counted = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            counted += m_matchGames[i][j];
    m_listedAtLoad = std::max(0, counted - m_unlistedGames);
    loadGamePairs(state);
    if (m_dealer)
        m_dealer->LoadDeals(state);
    notify([](TournamentObserver& o) { o.onResultsChanged(); });
    PrepareLoadedPair();
}

void Tournament::PrepareLoadedPair()
{
    m_game.ClearBoard();
    if (TournamentFinished)
        return;
    notify([&](TournamentObserver& o) { o.onPairStarted(pairName(1), pairName(2)); });
    GameFinished = true;
    const int g = (GamesPlayed + 1) % 2;
    m_game.CurPlayerIndex = g + 1;
    setStartSide(g + 1);
}

void Tournament::SaveNewTournament()
{
    // A single match outside a tournament must not overwrite a saved tournament.
    if (m_replay || !TournamentMode)
        return;
    const std::string mainPath = TournamentFilePath(MainStateFile);
    const std::string backupPath = TournamentFilePath(BackupStateFile);
    IniFile state = LoadSaveBase(mainPath, backupPath, true, m_stateFiles);
    state.EraseSection(GeneralSection);
    state.WriteInteger(GeneralSection, "PCnt", int(Roster.size()));
    state.WriteInteger(GeneralSection, "GCnt", m_settings.gamesPerPair);
    state.WriteInteger(GeneralSection, "GamesPlayed", 0);
    state.WriteBool(GeneralSection, "GameFinished", GameFinished);
    state.WriteBool(GeneralSection, "TournamentFinished", TournamentFinished);
    SaveLeague(state, m_settings.game.league);
    saveOpenings(state);
    m_unlistedGames = 0;
    state.DeleteKey(GeneralSection, UnlistedGamesKey);
    startResultsFile();
    for (int i = 0; i < int(Roster.size()); ++i) {
        const std::string section = PlayerSection(i + 1);
        state.EraseSection(section);
        SavePlayerSection(state, section, *Roster[i], false);
    }
    // Nothing of a tournament dealt before over the link stays with the new one.
    state.EraseSection(LinkSection);
    if (m_dealer)
        m_dealer->SaveDeals(state);
    // The rules the tournament starts with are kept beside it from now on.
    AtomicFileBatch batch;
    m_keptRules.reset();
    addRulesFile(batch);
    addElapsedFile(batch);
    m_stateFiles.Add(batch, mainPath, backupPath, Utf8ToCp1250(state.Text()), true);
    m_stateFiles.Committed(batch.Commit());
}

void Tournament::SaveTournament(int p, int q, std::optional<std::pair<int, int>> merged)
{
    // A record waiting from the game's end reaches the disk with this state, in one wait for the
    // disk; without a state to save (light mode), or when the state cannot be made, alone.
    AtomicFileBatch batch = std::move(m_pendingWrites);
    m_pendingWrites = AtomicFileBatch();
    m_savedAtGameEnd = false;
    try {
        if (const auto failed = TakeSyncFailure())
            throw FileWriteError(failed->path, failed->reason);
        addStateFiles(batch, p, q, merged);
    } catch (...) {
        batch.Commit(Durability::Soon);
        throw;
    }
    m_stateFiles.Committed(batch.Commit(Durability::Soon));
}

void Tournament::catchUpStateBackup()
{
    AtomicFileBatch batch;
    m_stateFiles.AddLaggingBackup(batch);
    if (batch.Empty())
        return;
    try {
        m_stateFiles.Committed(batch.Commit(Durability::Soon));
    } catch (const FileWriteError& error) {
        // The backup keeps an earlier sound state; the main file has the last one.
        queueLog(HeaderLine(ReportHeader, std::string(error.what()) + ": " + error.reason()));
    }
}

void Tournament::WaitForSavesOnDisk()
{
    FlushPendingSyncs();
    if (const auto failed = TakeSyncFailure())
        queueLog(HeaderLine(ReportHeader, "Unable to write to " + failed->path + ": " + failed->reason));
}

std::string Tournament::tournamentFolder()
{
    const std::string dir = GetTournamentDir();
    return dir.empty() ? m_settings.homeDir : dir;
}

void Tournament::addRulesFile(AtomicFileBatch& batch)
{
    const TournamentRules rules = RulesOf(m_settings);
    if (m_keptRules == rules)
        return;
    // A rule changed on purpose (an option given to change it, a control of the window): the
    // log tells from which game on.
    if (m_keptRules)
        queueLog("The tournament's rules change: " + DescribeDifferences(RuleDifferences(*m_keptRules, rules)));
    batch.Add(JoinPath(tournamentFolder(), RulesFileName), RulesFileBytes(rules));
    m_keptRules = rules;
}

void Tournament::addStateFiles(AtomicFileBatch& batch, int p, int q, std::optional<std::pair<int, int>> merged)
{
    if (m_replay || !TournamentMode)
        return;
    // Light mode saves once, at the end, so that the tournament loads as finished.
    if (m_settings.light && !TournamentFinished)
        return;
    const std::string mainPath = TournamentFilePath(MainStateFile);
    const std::string backupPath = TournamentFilePath(BackupStateFile);
    // The backup and the time played follow the main file at the disk's pace (StateFilePair);
    // a finished tournament leaves all of them up to date.
    const bool withBackup = TournamentFinished || m_stateFiles.BackupDue(backupPath);
    IniFile state = LoadSaveBase(mainPath, backupPath, false, m_stateFiles);
    state.WriteInteger(GeneralSection, "PCnt", int(Roster.size()));
    state.WriteInteger(GeneralSection, "GCnt", m_settings.gamesPerPair);
    state.WriteBool(GeneralSection, "GameFinished", GameFinished);
    state.WriteBool(GeneralSection, "TournamentFinished", TournamentFinished);
    const int n = int(Roster.size());
    if (TournamentFinished && m_settings.light) {
        // Every brain's counters and cells: a light-mode tournament has saved none before.
        const TableCells cells = CrossTableCells();
        for (int i = 0; i < n; ++i) {
            SavePlayerSection(state, PlayerSection(i + 1), *Roster[i], true);
            for (int row = 0; row <= n; ++row)
                state.WriteString(PlayerSection(i + 1), CellKey(row), cells[i + 1][row]);
        }
    } else if (!TournamentFinished) {
        if (p < 0 || p >= n || q < 0 || q >= n)
            throw std::out_of_range(StrFormat("List index out of bounds (%d, %d)", p, q));
        state.WriteInteger(GeneralSection, "GamesPlayed", GamesPlayed);
        state.WriteInteger(GeneralSection, "CurPlayerIndex", m_game.CurPlayerIndex);
        state.WriteInteger(GeneralSection, "P1_idx", p);
        state.WriteInteger(GeneralSection, "P2_idx", q);
        state.WriteInteger(GeneralSection, "StartPlayer", StartSide);
        if (MatchCredited)
            state.WriteBool(GeneralSection, "MatchCredited", true);
        else
            state.DeleteKey(GeneralSection, "MatchCredited");
        if (m_gamePair)
            state.WriteInteger(GeneralSection, GamePairKey, *m_gamePair);
        else
            state.DeleteKey(GeneralSection, GamePairKey);
        if (m_unlistedGames > 0)
            state.WriteInteger(GeneralSection, UnlistedGamesKey, m_unlistedGames);
        else
            state.DeleteKey(GeneralSection, UnlistedGamesKey);
        SaveSlots(state, m_game.PlayerSlots);
        // The test's report once its match is over.
        if (MatchCredited)
            addSprtReport(batch);
        std::vector<int> brains { p, q };
        if (merged)
            brains.insert(brains.end(), { merged->first, merged->second });
        const TableCells cells = CrossTableCells();
        for (int brain : brains) {
            if (brain < 0 || brain >= n)
                throw std::out_of_range(StrFormat("List index out of bounds (%d)", brain));
            SavePlayerSection(state, PlayerSection(brain + 1), *Roster[brain], true);
            for (int row = 0; row <= n; ++row)
                state.WriteString(PlayerSection(brain + 1), CellKey(row), cells[brain + 1][row]);
        }
        // A match a sequential test may end early, or one played in pieces over the link, keeps
        // its games; otherwise a played match has them all, and the file of a plain round robin
        // stays as it was.
        for (std::size_t k = 0; k + 1 < brains.size() && (m_settings.sprtOn || m_dealer); k += 2)
            for (const auto& [i, j] : { std::pair(brains[k], brains[k + 1]), std::pair(brains[k + 1], brains[k]) }) {
                if (m_settings.sprtOn || MatchGames(i, j) != m_settings.gamesPerPair)
                    state.WriteInteger(PlayerSection(i + 1), GamesKey(j + 1), MatchGames(i, j));
                else
                    state.DeleteKey(PlayerSection(i + 1), GamesKey(j + 1));
            }
    }
    saveGamePairs(state);
    addRulesFile(batch);
    if (withBackup)
        addElapsedFile(batch);
    if (m_dealer)
        m_dealer->SaveDeals(state);
    m_stateFiles.Add(batch, mainPath, backupPath, Utf8ToCp1250(state.Text()), withBackup);
}

void Tournament::addElapsedFile(AtomicFileBatch& batch)
{
    if (m_replay || !TournamentMode)
        return;
    // Quiet: a time that could not be kept never stops the tournament.
    batch.Add(JoinPath(tournamentFolder(), ElapsedFileName), ElapsedFileBytes(ElapsedTime()), true);
}

void Tournament::loadElapsedTime()
{
    std::string problem;
    m_elapsedBefore = ReadElapsedFile(tournamentFolder(), problem).value_or(0);
    m_elapsedFolder = m_settings.folderName;
    m_runStart = 0;
    if (!problem.empty())
        queueLog(problem);
}

void Tournament::saveGamePairs(IniFile& state) const
{
    if (!m_settings.sprtOn || !playsOpeningsInPairs())
        return;
    const int n = int(m_gamePairs.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (m_gamePairs[i][j].Pairs() > 0)
                state.WriteString(PlayerSection(i + 1), GamePairsKey(j), CountsText(m_gamePairs[i][j]));
    if (m_pairFirstHalf >= 0 && !TournamentFinished)
        state.WriteInteger(GeneralSection, PairFirstHalfKey, m_pairFirstHalf);
    else
        state.DeleteKey(GeneralSection, PairFirstHalfKey);
}

void Tournament::loadGamePairs(const IniFile& state)
{
    const int n = int(m_gamePairs.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const std::string text = state.ReadString(PlayerSection(i + 1), GamePairsKey(j), "");
            if (text.empty())
                continue;
            const auto pairs = ParseCounts(text);
            if (!pairs)
                throw std::runtime_error(StrFormat("%s=%s in [%s] of %s is not five counts of game pairs",
                    GamePairsKey(j).c_str(), text.c_str(), PlayerSection(i + 1).c_str(), state.path().c_str()));
            m_gamePairs[i][j] = *pairs;
        }
    // A game pair half played when the state was saved goes on with its second game.
    const int half = state.ReadInteger(GeneralSection, PairFirstHalfKey, -1);
    const bool halfPlayed = !TournamentFinished && !MatchCredited && GamesPlayed % 2 == 1;
    m_pairFirstHalf = halfPlayed && half >= 0 && half <= 2 ? half : -1;
}

int Tournament::SavedUnfinishedBrains()
{
    std::string fault;
    const SoundStateFile sound
        = ReadSoundStateFile(TournamentFilePath(MainStateFile), TournamentFilePath(BackupStateFile), fault);
    if (sound.path.empty())
        return 0;
    IniFile state(sound.path);
    state.LoadText(sound.text);
    if (state.ReadBool(GeneralSection, "TournamentFinished", false))
        return 0;
    return std::max(state.ReadInteger(GeneralSection, "PCnt", 0), 0);
}

// The rules kept in the folder, put into the settings; a folder without them (an older
// tournament) keeps the settings' own, which the next save keeps. A damaged file raises.
void Tournament::loadRules()
{
    std::string error;
    m_keptRules = LoadTournamentRules(tournamentFolder(), RulesOf(m_settings), error);
    if (!error.empty())
        throw std::runtime_error(error + " (correct it, or delete it to play on with the options given) ");
    if (!m_keptRules)
        return;
    // The state file names the board and the rule as well: the two must agree.
    if (m_keptRules->league != m_tournamentLeague)
        throw std::runtime_error(tournamentFolder() + ": " + RulesFileName + " keeps "
            + LeagueText(m_keptRules->league) + ", but the state file " + LeagueText(m_tournamentLeague)
            + " (correct the one that is wrong) ");
    ApplyRules(*m_keptRules, m_settings);
    m_game.SetSettings(m_settings.game);
    notify([&](TournamentObserver& o) { o.onRulesLoaded(*m_keptRules); });
}

bool Tournament::LoadTournament()
{
    TournamentMode = true;
    m_replay = false;
    const std::string mainPath = TournamentFilePath(MainStateFile);
    const std::string backupPath = TournamentFilePath(BackupStateFile);
    // A damaged main file gives way to a sound backup; with neither sound nothing is loaded.
    std::string fault;
    const SoundStateFile sound = ReadSoundStateFile(mainPath, backupPath, fault);
    const std::string& path = sound.path;
    bool loaded = false;
    if (path.empty() && fault.empty()) {
        notify([](TournamentObserver& o) { o.onNotice(NotFoundText); });
    } else {
        try {
            if (path.empty())
                throw std::runtime_error(fault);
            if (!fault.empty())
                queueLog(fault + "; loading " + path + " instead");
            IniFile state(path);
            state.LoadText(sound.text);
            // The first save after a load writes the backup too, which may be damaged or older.
            m_stateFiles = StateFilePair();
            loadState(state);
            loadRules();
            loadElapsedTime();
            countErrorPictures();
            loaded = true;
        } catch (const std::exception& error) {
            report(std::string(error.what()) + "LoadTournament");
        }
    }
    notify([&](TournamentObserver& o) { o.onTournamentLoaded(TournamentFinished); });
    return loaded;
}

} // namespace korvane
