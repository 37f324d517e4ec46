#include "tournament/tournament.h"

#include "core/text_util.h"
#include "game/game_texts.h"
#include "game/league_check.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

namespace korvane {

Tournament::Tournament(Game& game)
    : m_game(game)
{
    m_game.AddObserver(this);
    m_game.onFinished = [this](const GameOutcome& outcome) { ContinueGames(outcome); };
    // The pause timer keeps ticking while the game is paused, and plays on once it is not.
    connect(&m_pauseBetweenGames, &QTimer::timeout, this, [this] {
        if (!m_game.Paused())
            goOnAfterGame();
    });
}

Tournament::~Tournament()
{
    m_game.onFinished = nullptr;
    m_game.RemoveObserver(this);
}

void Tournament::SetSettings(const TournamentSettings& settings)
{
    if (settings.folderName != m_settings.folderName || settings.homeDir != m_settings.homeDir)
        m_tournamentDirKnown = false;
    // A rule changed between games is saved at the next game's start.
    m_savedAtGameEnd = false;
    m_settings = settings;
    m_game.SetSettings(settings.game);
}

void Tournament::AddObserver(TournamentObserver* observer) { m_observers.Add(observer); }

void Tournament::RemoveObserver(TournamentObserver* observer) { m_observers.Remove(observer); }

void Tournament::report(const std::string& text)
{
    notify([&](TournamentObserver& o) { o.onReport(text); });
}

void Tournament::reportFailure(const std::exception& error, const char* operation)
{
    const auto* unsaved = dynamic_cast<const FileWriteError*>(&error);
    if (!unsaved) {
        report(std::string(error.what()) + operation);
        return;
    }
    // A tournament that cannot save cannot go on: what it played next would be lost. What was
    // saved before stays as it was.
    const std::string text = std::string(unsaved->what()) + " (" + unsaved->reason() + ")";
    report(text + operation);
    Stop();
    notify([&](TournamentObserver& o) { o.onSaveFailed(text); });
}

void Tournament::queueLog(const std::string& line) { m_game.Log().QueueLog(line); }

void Tournament::onMoveRejected(int, bool, const std::string& errorText) { AppendErrorFile(errorText, false); }

void Tournament::setStartSide(int side)
{
    StartSide = side == 2 ? 2 : 1;
    notify([&](TournamentObserver& o) { o.onStartSideChanged(StartSide); });
}

void Tournament::shuffleRoster(std::vector<std::string>& names)
{
    if (!m_settings.randomOrder)
        return;
    std::vector<std::string> shuffled;
    while (!names.empty()) {
        const int pick = std::uniform_int_distribution<int>(0, int(names.size()) - 1)(m_game.Random());
        shuffled.push_back(names[pick]);
        names.erase(names.begin() + pick);
    }
    names = std::move(shuffled);
}

void Tournament::buildRoster(std::vector<std::string> names)
{
    Roster.clear();
    for (const std::string& name : names)
        Roster.push_back(std::make_unique<TournamentPlayer>(name));
    publishRoster();
}

void Tournament::publishRoster()
{
    m_settings.brains.clear();
    for (const auto& player : Roster)
        m_settings.brains.push_back(player->Name);
    notify([&](TournamentObserver& o) { o.onRosterChanged(m_settings.brains); });
}

bool Tournament::refusedByLeague(const std::vector<std::string>& brains)
{
    const std::string problem = LeagueProblem(brains, m_settings.game.league);
    if (!problem.empty())
        notify([&](TournamentObserver& o) { o.onNotice(problem); });
    return !problem.empty();
}

void Tournament::keepTournamentLeague()
{
    if (m_settings.game.league == m_tournamentLeague)
        return;
    m_settings.game.league = m_tournamentLeague;
    m_game.SetSettings(m_settings.game);
    notify([&](TournamentObserver& o) { o.onLeagueLoaded(m_tournamentLeague); });
}

bool Tournament::StartTournament()
{
    // A name the state file cannot keep would be forfeited in every game after a load; the books
    // cannot keep the games of another league apart from their own.
    for (const std::string& problem : { UnsavableBrainName(m_settings.brains), bookLeagueProblem() })
        if (!problem.empty()) {
            notify([&](TournamentObserver& o) { o.onNotice(problem); });
            return false;
        }
    if (refusedByLeague(m_settings.brains) || !readOpeningsFile())
        return false;
    m_replay = false;
    openBooks();
    beginRoundRobin();
    return true;
}

void Tournament::beginRoundRobin()
{
    // A replay shows its log lines but leaves the message file as the games wrote it.
    m_game.Log().SetReplayMode(m_replay);
    m_stopped = false;
    TournamentFinished = false;
    m_waitingForPair = false;
    m_matchInProgress = false;
    m_gamePair.reset();
    m_pairsFinished = 0;
    m_elapsedBefore = 0;
    m_runStart = 0;
    beginRun();
    if (!m_replay)
        m_tournamentLeague = m_settings.game.league;
    std::vector<std::string> names = m_settings.brains;
    shuffleRoster(names);
    std::erase_if(names, IsBlankListLine);
    firstBrainIndex = 0;
    secondBrainIndex = 1;
    dealFirstIndex = 0;
    dealSecondIndex = 0;
    setStartSide(1);
    buildRoster(std::move(names));
    if (!m_replay)
        scheduleOpenings();
    SetupResultTables();
    TournamentMode = true;
    m_settings.alternateStart = true;
    AppendErrorFile(StrFormat("START TURNAJE %s", FormatDateTime(HPNow()).c_str()), true);
    m_errorPictures.clear();
    m_lastErrorPicture.clear();
    AppendErrorFile("Sem se zapisují Errors", false);
    // The initial state is saved before the first game: a crash during it must not leave a
    // file without the other brains' sections.
    // A client's saves of the pairs it is dealt build on this file as well.
    try {
        SaveNewTournament();
    } catch (const std::exception& error) {
        reportFailure(error, "StartTournament");
        return;
    }
    // A server's first work, as each later one, is its dealer's choice.
    if (m_settings.server && m_dealer)
        playDealtPair();
    else if (m_settings.server)
        StartGames();
}

void Tournament::StartMatch(const std::string& first, const std::string& second)
{
    if (refusedByLeague({ first, second }))
        return;
    m_stopped = false;
    m_replay = false;
    m_game.Log().SetReplayMode(false);
    TournamentMode = false;
    firstBrainIndex = 0;
    m_gamePair.reset();
    m_matchNames[1] = first;
    m_matchNames[2] = second;
    StartGames();
}

std::string Tournament::pairName(int side) const
{
    if (!TournamentMode)
        return m_matchNames[side];
    const int index = side == 1 ? firstBrainIndex : secondBrainIndex;
    return Roster.at(index)->Name;
}

void Tournament::StartGames()
{
    try {
        if (TournamentMode) {
            const std::string first = pairName(1);
            const std::string second = pairName(2);
            notify([&](TournamentObserver& o) { o.onPairStarted(first, second); });
            if (!m_settings.light) {
                queueLog("*********** MATCH STARTED ************");
                queueLog(StrFormat("** %s x %s", first.c_str(), second.c_str()));
                queueLog(std::string(39, '_'));
            }
            // A client reports each pair's own counters to the server.
            if (!m_settings.server) {
                Roster.at(firstBrainIndex)->Reset();
                Roster.at(secondBrainIndex)->Reset();
            }
            m_matchInProgress = true;
            m_waitingForPair = false;
        }
        for (int side = 1; side <= 2; ++side) {
            PlayerSlot& slot = m_game.PlayerSlots[side];
            slot.GameTime = 0;
            slot.P1Win = 0;
            slot.P2Win = 0;
            slot.MovesPlayed = 0;
        }
        // A game pair goes on from the games of the match before it, the first of it started by
        // side 1 as every odd game of a match.
        GamesPlayed = m_gamePair ? FirstGameOf(*m_gamePair) - 1 : 0;
        if (m_gamePair)
            setStartSide(1);
        MatchCredited = false;
        m_pairFirstHalf = -1;
        m_savedAtGameEnd = false;
        // Brains kept between games belong to their match: the game pairs of one match played
        // here one after another share them, another match starts its own.
        if (!continuesMatchOfKeptBrains())
            releaseBrains();
        m_matchOfKeptBrains = std::make_pair(firstBrainIndex, secondBrainIndex);
        StartGame();
        ShowGameResult();
    } catch (const std::exception& error) {
        reportFailure(error, "StartGames");
    }
}

bool Tournament::continuesMatchOfKeptBrains() const
{
    return TournamentMode && m_gamePair && m_matchOfKeptBrains == std::make_pair(firstBrainIndex, secondBrainIndex);
}

void Tournament::releaseBrains()
{
    m_game.FreePlayers();
    m_game.ReleaseKeptBrains();
    m_matchOfKeptBrains.reset();
}

void Tournament::StartGame()
{
    if (m_stopped)
        return;
    if (m_replay && TournamentMode && m_recordAwaiter && !m_recordAwaited) {
        m_recordAwaiter(replayRecordPath(), [this] {
            m_recordAwaited = true;
            StartGame();
        });
        return;
    }
    m_recordAwaited = false;
    try {
        GameStart start;
        start.opening = m_currentOpening = ChooseOpening();
        GameFinished = false;
        // The save at a game's start names the seats and the side that starts it, as a crash
        // during the game must find them. Within a match the save at the end of the game before
        // holds them already: the same pair and seats, and the games played, from which a load
        // gives the start side; a save here would change only GameFinished, which a load sets.
        for (int side = 1; side <= 2; ++side)
            m_game.PlayerSlots[side].Name = Utf8Prefix(pairName(side), MaxSlotNameLength);
        m_game.CurPlayerIndex = StartSide;
        if (!m_savedAtGameEnd)
            SaveTournament(firstBrainIndex, secondBrainIndex);
        m_savedAtGameEnd = false;
        start.firstBrain = pairName(1);
        start.secondBrain = pairName(2);
        start.startingSide = StartSide;
        start.labels = GameLabels { firstBrainIndex, secondBrainIndex, GamesPlayed };
        start.replay = m_replay && TournamentMode;
        if (start.replay)
            start.replayLines = replayRecordLines();
        m_game.StartGame(start);
    } catch (const std::exception& error) {
        reportFailure(error, "StartGame");
    }
}

std::string Tournament::replayRecordPath()
{
    return TournamentFilePath(RecordFileName(firstBrainIndex, secondBrainIndex, pairName(1), pairName(2), GamesPlayed + 1));
}

std::vector<std::string> Tournament::replayRecordLines()
{
    const std::string path = replayRecordPath();
    std::vector<std::string> lines;
    // A missing record replays as a game without moves, so the replay goes on to the next one.
    if (!ReadTextLines(path, lines))
        report("Cannot open file \"" + path + "\". StartGame");
    return lines;
}

void Tournament::logGameEnd()
{
    if (m_settings.light)
        return;
    const std::string separator(39, '_');
    queueLog(StrFormat("** GAME %d END %s", GamesPlayed + 1, FormatDateTime(HPNow()).c_str()));
    queueLog(separator);
    for (int side = 1; side <= 2; ++side) {
        const std::string time = GameTimeLabelText(m_game.PlayerSlots[side].GameTime);
        queueLog(PadRight(m_game.BrainName(side), 20) + " time: " + PadLeft(time, 6) + "  ");
    }
    queueLog(separator);
}

void Tournament::creditGame(const GameOutcome& outcome)
{
    TotalThinkTime += outcome.totalThinkTime;
    if (!TournamentMode)
        return;
    TournamentPlayer* players[3] = { nullptr, Roster.at(firstBrainIndex).get(), Roster.at(secondBrainIndex).get() };
    for (int side = 1; side <= 2; ++side) {
        const SideStats& stats = outcome.sides[side];
        players[side]->MovesCount += stats.moves;
        players[side]->ThinkTime += stats.thinkTime;
        players[side]->MaxThink = std::max(players[side]->MaxThink, stats.maxThink);
        ++players[side]->GamesCount;
    }
    // A game pair adds each of its games to the match's cells: other organisers add theirs.
    if (m_gamePair)
        addGameToCells(outcome);
    if (outcome.kind == GameOutcome::Kind::Error)
        ++players[outcome.mover]->ErrCount;
    else if (outcome.kind == GameOutcome::Kind::Timeout)
        ++players[outcome.mover]->TOCOunt;
    if (!outcome.winner)
        return;
    TournamentPlayer* won = players[outcome.winner];
    ++(outcome.moves % 2 == 1 ? won->WinStartSum : won->WinNotStartSum);
    ++players[3 - outcome.winner]->LoseSum;
}

void Tournament::ContinueGames(const GameOutcome& outcome)
{
    // A match outside the tournament is played to its end even after a tournament has finished.
    if (TournamentMode && TournamentFinished)
        return;
    try {
        logGameEnd();
        learnGame(outcome);
        creditGame(outcome);
        ++GamesPlayed;
        countGamePair(outcome);
        settleOwnGamePair();
        appendResultsLine(outcome);
        WriteGameRecord();
        ShowGameResult();
        GameFinished = true;
        SaveTournament(firstBrainIndex, secondBrainIndex);
        m_savedAtGameEnd = true;
        checkBrainFolder();
        const int played = TournamentMode ? GamesDone() : GamesPlayed;
        const int total = TournamentMode ? TotalGames() : m_settings.gamesPerPair;
        notify([&](TournamentObserver& o) { o.onGameFinished(outcome, played, total); });
        goOnAfterGame();
    } catch (const std::exception& error) {
        reportFailure(error, "ContinueGames");
    }
}

void Tournament::checkBrainFolder()
{
    constexpr double LookEveryDays = 10.0 / 86400;
    const std::string& folder = m_settings.game.brainFolder;
    const double now = HPNow();
    if (folder.empty() || m_replay || now - m_brainFolderLookedAt < LookEveryDays)
        return;
    m_brainFolderLookedAt = now;
    const std::uint64_t limit = std::uint64_t(std::max(1, m_settings.brainFolderLimitMB)) * 1024 * 1024;
    const std::uint64_t bytes = FolderBytes(folder);
    const std::uint64_t steps = bytes / limit;
    if (steps <= m_brainFolderSteps)
        return;
    m_brainFolderSteps = steps;
    const std::string text = StrFormat("The brains' folder %s holds %llu MB, more than %llu MB (BrainFolderLimitMB "
                                       "in Brondel.cfg): a brain keeps writing there. Clear what it needs no more, "
                                       "or raise the limit.",
        folder.c_str(), (unsigned long long)(bytes / 1048576), (unsigned long long)(steps * limit / 1048576));
    queueLog(HeaderLine(ReportHeader, text));
    AppendErrorFile(text, false);
}

void Tournament::creditMatch()
{
    TournamentPlayer* first = Roster.at(firstBrainIndex).get();
    TournamentPlayer* second = Roster.at(secondBrainIndex).get();
    const auto& seats = m_game.PlayerSlots;
    const int w1 = seats[1].P1Win + seats[1].P2Win;
    const int w2 = seats[2].P1Win + seats[2].P2Win;
    if (w1 > w2) {
        ++first->WinStart;
        ++second->Lose;
    } else if (w2 > w1) {
        ++second->WinStart;
        ++first->Lose;
    } else {
        ++first->Tie;
        ++second->Tie;
    }
}

void Tournament::goOnAfterGame()
{
    try {
        m_pauseBetweenGames.stop();
        if (m_stopped)
            return;
        if (TournamentMode && TournamentFinished) {
            SaveTournament(firstBrainIndex, secondBrainIndex);
            return;
        }
        if (TournamentMode && m_gamePair) {
            if (!MatchCredited && GamesPlayed < gamePairEnd()) {
                if (m_settings.alternateStart)
                    setStartSide(3 - StartSide);
                StartGame();
                return;
            }
            finishOwnGamePair();
            return;
        }
        if (GamesPlayed < m_settings.gamesPerPair && !sprtDecided()) {
            if (m_settings.alternateStart)
                setStartSide(3 - StartSide);
            StartGame();
            return;
        }
        if (!TournamentMode) {
            notify([](TournamentObserver& o) { o.onMatchEnded(); });
            return;
        }
        if (!MatchCredited) {
            creditMatch();
            ++m_pairsFinished;
        }
        MatchCredited = true;
        m_matchInProgress = false;
        SaveTournament(firstBrainIndex, secondBrainIndex);
        ShowGameResult();
        notify([&](TournamentObserver& o) { o.onMatchFinished(firstBrainIndex, secondBrainIndex); });
        if (m_settings.alternateStart)
            setStartSide(1);
        if (m_dealer && m_settings.server) {
            playDealtPair();
            return;
        }
        DealNextPair();
        firstBrainIndex = dealFirstIndex;
        secondBrainIndex = dealSecondIndex;
        const int n = int(Roster.size());
        if (secondBrainIndex > n - 1) {
            if (firstBrainIndex > n - 2) {
                endTournament();
                return;
            }
            secondBrainIndex = firstBrainIndex + 1;
        }
        if (m_settings.server && !TournamentFinished)
            StartGames();
    } catch (const std::exception& error) {
        reportFailure(error, "ContinueGamesReal");
    }
}

void Tournament::DealNextPair()
{
    const int n = int(Roster.size());
    const int k = std::max(firstBrainIndex * 10000 + secondBrainIndex, dealFirstIndex * 10000 + dealSecondIndex);
    dealFirstIndex = k / 10000;
    dealSecondIndex = k % 10000 + 1;
    if (dealSecondIndex <= n - 1)
        return;
    // A gauntlet's first brain has met the last of the others: a pair past the roster's last
    // ends it, as it ends a round robin.
    if (m_settings.gauntlet) {
        dealFirstIndex = std::max(n - 1, 0);
        return;
    }
    ++dealFirstIndex;
    if (dealFirstIndex <= n - 2)
        dealSecondIndex = dealFirstIndex + 1;
}

void Tournament::beginRun()
{
    if (m_elapsedFolder != m_settings.folderName)
        m_elapsedBefore = 0;
    m_elapsedFolder = m_settings.folderName;
    endRun();
    m_runStart = HPNow();
}

void Tournament::endRun()
{
    if (m_runStart <= 0)
        return;
    m_elapsedBefore += HPNow() - m_runStart;
    m_runStart = 0;
    AtomicFileBatch batch;
    addElapsedFile(batch);
    batch.Commit();
}

double Tournament::ElapsedTime() const { return m_elapsedBefore + (m_runStart > 0 ? HPNow() - m_runStart : 0); }

void Tournament::endTournament()
{
    endRun();
    TournamentFinished = true;
    m_game.Stop();
    SaveTournament(firstBrainIndex, secondBrainIndex);
    WaitForSavesOnDisk();
    AppendErrorFile(StrFormat("KONEC TURNAJE %s", FormatDateTime(HPNow()).c_str()), false);
    notify([](TournamentObserver& o) { o.onResultsChanged(); });
    notify([](TournamentObserver& o) { o.onTournamentFinished(); });
}

std::string Tournament::ChooseOpening()
{
    m_openingText.clear();
    if (TournamentMode && !m_schedule.Empty())
        return scheduledOpening();
    const auto& openings = m_settings.openings;
    if (!m_settings.useOpenings)
        return {};
    if (m_settings.randomOpening && !openings.empty()) {
        m_settings.openingIndex = std::uniform_int_distribution<int>(0, int(openings.size()) - 1)(m_game.Random());
        notify([&](TournamentObserver& o) { o.onOpeningChosen(m_settings.openingIndex); });
    }
    const int index = m_settings.openingIndex;
    return index >= 0 && index < int(openings.size()) ? openings[index] : std::string();
}

void Tournament::ContinueTournament()
{
    m_stopped = false;
    m_savedAtGameEnd = false;
    m_replay = false;
    m_game.Log().SetReplayMode(false);
    TournamentFinished = false;
    TournamentMode = true;
    keepTournamentLeague();
    // A continue in another run than the start learns as the start did.
    if (m_settings.bookMode && !m_books)
        openBooks();
    beginRun();
    try {
        followGamesCountChange();
    } catch (const std::exception& error) {
        reportFailure(error, "ContinueTournament");
        return;
    }
    // The timer's interval is one more than the setting: a pause of 0 still lets the window breathe.
    m_pauseBetweenGames.start(std::max(0, m_settings.pauseBetweenGamesMs) + 1);
}

void Tournament::Replay()
{
    m_replay = true;
    beginRoundRobin();
}

void Tournament::Stop()
{
    m_savedAtGameEnd = false;
    endRun();
    m_stopped = true;
    m_pauseBetweenGames.stop();
    m_game.Stop();
    catchUpStateBackup();
    WaitForSavesOnDisk();
    notify([](TournamentObserver& o) { o.onStopped(); });
}

} // namespace korvane
