#pragma once

// Tournament is a round robin of the brains of its roster, or a gauntlet of its first brain
// against each of the others (or, outside a tournament, one match of two brains): the roster and its counters, the pair being played and the deal cursor, the
// games played, match credit, the results as numbers and the state file. It plays its games on
// the Game it is given and reports to its observers; it knows no control or widget. Main
// thread only.

#include "core/observer_list.h"
#include "game/game.h"
#include "platform/text_file.h"
#include "tournament/opening_schedule.h"
#include "tournament/pair_dealer.h"
#include "tournament/rating_stats.h"
#include "tournament/results_file.h"
#include "tournament/state_file_pair.h"
#include "tournament/tournament_observer.h"
#include "tournament/tournament_player.h"
#include "tournament/tournament_rules.h"
#include "tournament/tournament_types.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace korvane {

class IniFile;

class Tournament : public QObject, private GameObserver {
public:
    explicit Tournament(Game& game);
    ~Tournament() override;
    Tournament(const Tournament&) = delete;
    Tournament& operator=(const Tournament&) = delete;

    void SetSettings(const TournamentSettings& settings);
    const TournamentSettings& Settings() const { return m_settings; }
    void AddObserver(TournamentObserver* observer);
    void RemoveObserver(TournamentObserver* observer);
    Game& game() { return m_game; }
    const Game& game() const { return m_game; }

    // The round robin of the settings' brains from its first pair; false when it was refused
    // (the reason went to the observers' onNotice) and nothing started.
    bool StartTournament();
    // One match of two brains outside a tournament: nothing is saved, no record is written.
    void StartMatch(const std::string& first, const std::string& second);
    void StartGames();
    void StartGame();
    // A game has ended: count it, credit it, save, and go on.
    void ContinueGames(const GameOutcome& outcome);
    void goOnAfterGame();
    void DealNextPair();
    std::string ChooseOpening();
    // "opening 3 symmetry 5": the openings file's opening of the game in progress; empty
    // without an openings file.
    const std::string& OpeningText() const { return m_openingText; }

    // The tournament link. With a dealer (the server's end of the link) the pairs after each
    // match are the dealer's choice.
    void SetPairDealer(PairDealer* dealer) { m_dealer = dealer; }
    // Plays the match of roster brains p < q, a pair the link dealt; false (and nothing done)
    // when they are no pair of the roster or a match is being played.
    bool PlayPair(int p, int q);
    // Plays game pair k of the match of roster brains p < q (games 2k + 1 and 2k + 2, the last
    // game alone in a match of an odd count), a piece the link dealt: each game with the
    // opening, the start side and the record name it has in the whole match. Its games are
    // added to the match's counters and cells one by one; false (and nothing done) as PlayPair.
    bool PlayGamePair(int p, int q, int k);
    // The game pair of the match being played (or, after a load, the one to go on with);
    // nothing for a whole match.
    std::optional<int> GamePairInProgress() const { return m_gamePair; }
    // A match is being played (from its start to its credit).
    bool MatchInProgress() const { return m_matchInProgress; }
    // A tournament that waits for its dealer takes the next free pair, or ends when every pair
    // is done.
    void ResumeDealtPairs();
    bool WaitingForPair() const { return m_waitingForPair; }
    // The link's client: the match being played is left unfinished (its pair was settled
    // elsewhere); nothing of it is credited, and the next dealt pair may be played.
    void AbandonMatch();
    // Another organiser's match of brains i < j, its records settled: added to both brains'
    // records, shown in the tables and saved.
    // Its files (records and dialogues by file name) reach the tournament folder with that save.
    using NamedFiles = std::vector<std::pair<std::string, std::string>>;
    // Its games, as their records show them, are listed in results.csv in that save (none for a
    // report without records).
    void MergePairResult(int i, int j, const TournamentPlayer& first, const TournamentPlayer& second,
        const NamedFiles& files = {}, const std::vector<ReportedGame>& games = {});
    // Another organiser's game pair k of the match of brains i < j, its records settled: its
    // counters and cells added to the match's, its files written with the save. With
    // completesMatch (every game pair of the match is in), or once the match's sequential test
    // decides, the match is credited in the same save.
    void MergeGamePairResult(int i, int j, int k, const TournamentPlayer& first, const TournamentPlayer& second,
        const NamedFiles& files, bool completesMatch, const std::vector<ReportedGame>& games = {});
    // The folders where clients of this machine write their game records: the books learn a
    // merged pair's games from there.
    void SetPeerRecordFolders(std::vector<std::string> folders) { m_peerRecordFolders = std::move(folders); }
    // Reads the saved tournament of the folder; false (and a report) when there is none or it
    // cannot be read.
    bool LoadTournament();
    // The brains of the unfinished tournament saved in the folder; 0 when the folder holds none
    // (nothing saved, a finished tournament, or a state that cannot be read).
    int SavedUnfinishedBrains();
    // Goes on with a loaded tournament after the pause between games.
    void ContinueTournament();
    // Plays a loaded, finished tournament again from its records.
    void Replay();
    // Stops the game in progress and the tournament; the state file keeps the last saved point.
    void Stop();
    // The remote view: before each replayed game starts, the record's path is handed over here
    // together with the game's start, to be called once the record can be read.
    using RecordAwaiter = std::function<void(const std::string& recordPath, std::function<void()> start)>;
    void SetReplayRecordAwaiter(RecordAwaiter awaiter) { m_recordAwaiter = std::move(awaiter); }
    // After a stop, the next game of the match starts when the pause between games is over.
    bool Stopped() const { return m_stopped; }

    // The rules kept in the tournament's folder, as loaded or last saved; nothing for a
    // tournament of an older organiser until it saves them.
    const std::optional<TournamentRules>& KeptRules() const { return m_keptRules; }

    // The state file.
    void SaveNewTournament();
    // The state with the pair p, q as this organiser's own; merged: a pair another organiser
    // played, whose brains' sections are written as well. The files are in place when it
    // returns and on the disk within a second (disk_sync.h); a sync that failed since the last
    // save fails this one.
    void SaveTournament(int p, int q, std::optional<std::pair<int, int>> merged = std::nullopt);
    // Waits until every save so far is on the disk; a sync that failed is told in the log.
    void WaitForSavesOnDisk();
    // The state as it stands, for the dealer's book of pairs; a failure is reported and stops
    // the tournament (false).
    bool SaveState();

    // The opening of the game being played or just ended: "[x,y]" a stone; empty for none.
    const std::string& CurrentOpening() const { return m_currentOpening; }

    // Files of the tournament folder.
    std::string GetTournamentDir();
    std::string TournamentFilePath(const std::string& fileName);
    void AppendErrorFile(const std::string& line, bool startAfresh);
    void WriteGameRecord();
    // "ERR0102pbpb03.bmp": the picture saved with a report about the current pair's game.
    std::string ErrorPictureName() const;
    // Counts a picture of a report about the current pair's game; false when either brain has
    // had its share of pictures in this tournament (the picture is then only named in the log).
    bool ClaimErrorPicture();

    // Results.
    std::vector<const TournamentPlayer*> Ranking() const;
    TableCells CrossTableCells() const;
    TableCells StartSideTableCells() const;
    TableCells RankingTableCells() const;
    // Every brain's games against every other as far as they are played (tournament_ratings.cpp).
    GameResults PairGameResults() const;
    // Brain, games, score and Elo to the field, in ranking order, under a header row.
    TableCells EloTableCells() const;
    // The likelihood that the brain of the row is stronger than the brain of the column.
    TableCells SuperiorityTableCells() const;
    // The Elo and likelihood lines of one brain's ranking hint.
    std::string RatingHintText(const TournamentPlayer& player) const;
    // The matches of the whole tournament: every pair of a round robin, the first brain's of a
    // gauntlet.
    int PairCount() const;
    int TotalGames() const;
    // Games played in the match of roster brains i and j so far.
    int MatchGames(int i, int j) const;
    // The sequential test of the match of roster brains i and j (tournament_sprt.cpp), seen from
    // i's side; of every match played so far in deal order.
    SprtStatus MatchSprtStatus(int i, int j) const;
    std::vector<SprtStatus> SprtStatuses() const;
    int GamesDone() const;
    bool ReplayMode() const { return m_replay; }

    // The first brain's opening books, made and loaded at every START; null before the first.
    OpeningBooks* Books() { return m_books.get(); }

    std::vector<std::unique_ptr<TournamentPlayer>> Roster;
    std::int32_t firstBrainIndex = 0;
    std::int32_t secondBrainIndex = 1;
    std::int32_t dealFirstIndex = 0;
    std::int32_t dealSecondIndex = 0;
    std::int32_t GamesPlayed = 0;
    bool GameFinished = true;
    bool TournamentFinished = false;
    bool TournamentMode = false;
    // The finished match of the saved pair has been credited already: a continue after a crash
    // right after the match end must not credit it twice.
    bool MatchCredited = false;
    // The time the tournament has been played, in days: its runs since START added up, the one
    // in progress included. A Load of another folder starts it afresh.
    double ElapsedTime() const;
    double TotalThinkTime = 0;
    // The side that starts the next game of the match.
    int StartSide = 1;

private:
    template <typename Fn> void notify(Fn&& fn) { m_observers.Notify(std::forward<Fn>(fn)); }
    void report(const std::string& text);
    // Reports a caught failure under the operation's name; a file that could not be written
    // stops the tournament.
    void reportFailure(const std::exception& error, const char* operation);
    void queueLog(const std::string& line);
    void beginRoundRobin();
    // Tells why the brains cannot play the league and returns true; false when they can.
    bool refusedByLeague(const std::vector<std::string>& brains);
    // Book mode learns 20 x 20 freestyle games only; empty when the books may learn this league.
    std::string bookLeagueProblem() const;
    void keepTournamentLeague();
    // The openings file (tournament_openings.cpp).
    bool readOpeningsFile();
    void scheduleOpenings();
    void saveOpenings(IniFile& state);
    void loadOpenings(const IniFile& state, const League& league, int rosterSize);
    std::string scheduledOpening();
    void onMoveRejected(int side, bool timeout, const std::string& errorText) override;
    void setStartSide(int side);
    void buildRoster(std::vector<std::string> names);
    void publishRoster();
    void shuffleRoster(std::vector<std::string>& names);
    void SetupResultTables();
    void ShowGameResult();
    void creditGame(const GameOutcome& outcome);
    void creditMatch();
    void endTournament();
    void logGameEnd();
    void PrepareLoadedPair();
    void loadState(const IniFile& state);
    void loadCrossCells(const IniFile& state, int n);
    std::string replayRecordPath();
    std::vector<std::string> replayRecordLines();
    std::string pairName(int side) const;
    void addStateFiles(AtomicFileBatch& batch, int p, int q);
    // The rules file joins the batch when the settings' rules are not the ones kept.
    void addRulesFile(AtomicFileBatch& batch);
    void loadRules();
    // The time played so far goes with every save, and comes back with a load.
    void addElapsedFile(AtomicFileBatch& batch);
    void loadElapsedTime();
    std::string tournamentFolder();
    void addStateFiles(AtomicFileBatch& batch, int p, int q, std::optional<std::pair<int, int>> merged);
    // At a stop: a backup of the state file that lags behind gets the last saved state.
    void catchUpStateBackup();
    void openBooks();
    // A notice for the operator that the message log keeps as well.
    void tellOnce(const std::string& text);
    // Tells the log and the error file when the brains' folder has grown past its limit; looks
    // at most every few seconds.
    void checkBrainFolder();
    void learnGame(const GameOutcome& outcome);
    void learnMergedPair(int i, int j, const NamedFiles& files, int firstGame, int lastGame);
    // The pictures a loaded tournament has saved already, from the folder's files.
    void countErrorPictures();
    void playDealtPair();
    // Game pairs (tournament_pairs.cpp; the test's parts in tournament_sprt.cpp): the last game
    // (from 1) of the one in progress; a match's cells added to, by another organiser's counters
    // or by one game played here; the credit of a match played in game pairs, from its cells;
    // the end of this organiser's game pair; a match whose sequential test has decided.
    int gamePairEnd() const;
    void addToCells(int i, int j, const PlayerStats& first, const PlayerStats& second);
    void addGameToCells(const GameOutcome& outcome);
    void creditSplitMatch(int p, int q);
    // This organiser's game pair has played its last game: done in the dealer's book, its
    // match credited when that was the last, all in the save of the game's end.
    void settleOwnGamePair();
    void finishOwnGamePair();
    bool matchDecided(int p, int q) const;
    // The own game pair of a match decided meanwhile is left; what it played stays counted.
    void leaveOwnGamePair(int p, int q);
    void countMergedGamePair(int i, int j, const PlayerStats& first);
    // A continue with another games count (--change-rules): the dealer's book follows it, the
    // matches that completes are credited, and the own game pair beyond it is left, all in one
    // save.
    void followGamesCountChange();
    bool countsPairs() const { return m_dealer || !m_settings.server; }
    // Every brain's games from the loaded cross table: a played match had the games count, the
    // saved pair its games played so far.
    void countLoadedGames(int p, int q);
    void beginRun();
    void endRun();
    // The match's sequential test has accepted a hypothesis after a finished game pair.
    bool sprtDecided() const;
    bool continuesMatchOfKeptBrains() const;
    // Ends the last game's brains and those kept for its match.
    void releaseBrains();
    void addSprtReport(AtomicFileBatch& batch);
    // With an openings file a match's games 2k - 1 and 2k play one opening both ways: such a
    // game pair is counted by the first brain's points in it, for the sequential test. The
    // counts, and the first game of a pair not yet finished, live in the state file.
    bool playsOpeningsInPairs() const { return !m_schedule.Empty(); }
    void countGamePair(const GameOutcome& outcome);
    PentanomialCounts matchGamePairs(int i, int j) const;
    void saveGamePairs(IniFile& state) const;
    void loadGamePairs(const IniFile& state);
    // results.csv (tournament_results_file.cpp): a new file with its header; the line of the
    // game just played here; the lines of games another organiser played, in the save of their
    // merge; each after cutting off what a run killed before its save appended (the lines beyond
    // the games the state counts).
    void startResultsFile();
    void appendResultsLine(const GameOutcome& outcome);
    void appendMergedResultsLines(int i, int j, int games, const std::vector<ReportedGame>& merged);
    void appendResultsLines(const std::vector<ResultsLine>& lines);
    ResultsLine resultsLine(int i, int j, int game, const GameOutcome& outcome) const;
    std::string mergedGameOpening(int i, int j, const ReportedGame& game) const;
    bool writesResultsFile() const;

    Game& m_game;
    TournamentSettings m_settings;
    ObserverList<TournamentObserver> m_observers;
    // cross[col][row]: the match score of brain col - 1 against brain row - 1, once played.
    std::vector<std::vector<std::optional<MatchScore>>> m_cross;
    std::vector<std::vector<std::optional<StartSideScore>>> m_startSides;
    // m_matchGames[i][j]: the games of the match of brains i and j, once played.
    std::vector<std::vector<int>> m_matchGames;
    // m_gamePairs[i][j], i < j: the game pairs of the match of brains i and j by i's points.
    std::vector<std::vector<PentanomialCounts>> m_gamePairs;
    // The current match's first brain's half points (0, 1, 2) in the first game of the game
    // pair under way; -1 when no game pair is half played.
    int m_pairFirstHalf = -1;
    // A brain's summary rows are shown once it has played.
    std::vector<bool> m_summaryShown;
    std::string m_matchNames[3];
    std::string m_tournamentDir;
    bool m_tournamentDirKnown = false;
    bool m_replay = false;
    bool m_stopped = false;
    QTimer m_pauseBetweenGames; // the pause before the next game
    std::unique_ptr<OpeningBooks> m_books;
    // The record of the game just ended, replaced on disk together with the state saved next.
    AtomicFileBatch m_pendingWrites;
    StateFilePair m_stateFiles;
    // The last save is the one at the end of a game of the match under way, and nothing has
    // changed since that the next game of the match does not change again.
    bool m_savedAtGameEnd = false;
    // Error pictures saved in this tournament by roster index.
    std::map<int, int> m_errorPictures;
    std::string m_lastErrorPicture;
    RecordAwaiter m_recordAwaiter;
    // The awaited record of the next replayed game is here.
    bool m_recordAwaited = false;
    std::optional<TournamentRules> m_keptRules;
    double m_brainFolderLookedAt = 0;
    // The size told last, in steps of the limit; 0 before anything was told.
    std::uint64_t m_brainFolderSteps = 0;
    std::string m_currentOpening;
    // The length of results.csv with the last game counted; -1 until known after a load.
    std::int64_t m_resultsBytes = -1;
    // Games counted that have no line in results.csv (kept in the state file when there are).
    int m_unlistedGames = 0;
    // The lines results.csv holds for the games of the state last loaded.
    int m_listedAtLoad = 0;
    PairDealer* m_dealer = nullptr;
    bool m_waitingForPair = false;
    bool m_matchInProgress = false;
    // The game pair of the match being played, when the link dealt one.
    std::optional<int> m_gamePair;
    // The match whose brains the game keeps between games (with brains kept at all).
    std::optional<std::pair<int, int>> m_matchOfKeptBrains;
    // The own game pair settled last completed its match, which is yet to be announced.
    bool m_ownMatchCompleted = false;
    // Matches finished here or merged from the link, for the progress of a shared tournament.
    int m_pairsFinished = 0;
    // ElapsedTime's parts: the runs ended, the start of the one in progress (0: none), and the
    // folder they were played in.
    double m_elapsedBefore = 0;
    double m_runStart = 0;
    std::string m_elapsedFolder;
    std::vector<std::string> m_peerRecordFolders;
    // The board and the rule of the tournament started or loaded; a continue or a replay plays
    // by them whatever the settings ask for meanwhile.
    League m_tournamentLeague;
    OpeningsFile m_openingsFile;
    OpeningSchedule m_schedule;
    std::string m_openingText;
};

} // namespace korvane
