#include "app/cli_runner.h"

#include "app/console_report.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <QTimer>
#include <cstdio>

namespace korvane {

namespace {

constexpr int StallGraceMs = 60000;

const char* KindText(GameOutcome::Kind kind)
{
    switch (kind) {
    case GameOutcome::Kind::Five:
        return "five";
    case GameOutcome::Kind::Tie:
        return "tie";
    case GameOutcome::Kind::Error:
        return "error";
    case GameOutcome::Kind::Timeout:
        return "timeout";
    default:
        return "none";
    }
}

} // namespace

int CliRunner::Run()
{
    auto& c = m_form.controls;
    m_form.FormCreate();
    // The start-up timer switches both limits on; the options come after it, and a restart of
    // the saved tournament (without a command) after the options.
    const bool restart = c.tiTournamentRestart.enabled();
    c.tiTournamentRestart.setEnabled(false);
    WaitForStartTimer();
    ApplyOptions();
    if (std::string problem = Validate(); !problem.empty()) {
        std::fprintf(stderr, "korvane-cli: %s\n", problem.c_str());
        return 2;
    }
    m_startTime = HPNow();
    if (restart && m_options.command.empty())
        c.tiTournamentRestart.setEnabled(true);
    int status;
    if (m_options.command == "game")
        status = RunGame();
    else if (m_options.command == "tournament")
        status = RunTournament(true);
    else if (m_options.command == "continue" || m_options.command == "replay")
        status = RunTournament(false);
    else if (m_options.command == "load")
        status = RunLoad();
    else
        status = RunStartUp();
    m_form.FreePlayers();
    m_form.tiLogMessTimer();
    if (m_options.saveSettings && status == 0)
        m_form.SaveSettings();
    return status;
}

void CliRunner::WaitForStartTimer()
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &m_app, [this] {
        if (!m_form.controls.Timer1.enabled())
            m_app.quit();
    });
    poll.start(5);
    m_app.exec();
}

void CliRunner::ApplyOptions()
{
    auto& c = m_form.controls;
    const CliOptions& o = m_options;
    if (o.brains)
        c.mmTournament.setLines(*o.brains);
    if (o.games)
        c.seGamesCount.setValue(*o.games);
    if (o.moveTimeout)
        c.se_TimeOut.setValue(*o.moveTimeout);
    if (o.tolerance) {
        c.seToler.setValue(*o.tolerance);
        m_form.se_TimeOutChange();
    }
    if (o.gameTimeout) {
        c.chbxTOPartie.setChecked(*o.gameTimeout > 0);
        if (*o.gameTimeout > 0)
            c.seTOPartie.setValue(*o.gameTimeout);
    }
    if (o.memory) {
        if (*o.memory > 0)
            c.seMem.setValue(*o.memory);
        c.chbxMem.setChecked(*o.memory > 0);
    }
    if (o.dir) {
        c.edTournamentDir.setText(*o.dir);
        c.edTournamentLoad.setText(*o.dir);
    }
    if (o.randomOrder)
        c.ChBxRandom.setChecked(true);
    if (o.breakOnTie)
        c.chbxDontPlazPats.setChecked(true);
    if (o.light && !c.sbLight.down())
        c.sbLight.click();
    if (o.noPaint)
        c.chbxPaint.setChecked(false);
    if (o.idle)
        c.seIdle.setDown(true);
    if (o.opening) {
        c.CheckBox3.setChecked(true);
        c.SpinEdit1.setValue(*o.opening);
    }
    if (o.swapMarks)
        c.chbxSwapMarks.setChecked(true);
    if (o.starts)
        (*o.starts == 1 ? c.rbP1 : c.rbP2).setChecked(true);
}

std::string CliRunner::CheckBrain(const std::string& name) const
{
    if (StartsWithNoCase(name, "HOMO-"))
        return "'" + name + "' is a human player: play it in the desktop program";
    const std::vector<std::string> words = SplitCommandLine(name);
    if (words.empty())
        return "an empty brain name";
    const std::string& home = m_form.AppDir();
    bool found = !ResolveExecutable(words[0], home).empty();
    if (!found && !StartsWithNoCase(name, "PBRAIN-"))
        found = !ResolveExecutable(words[0] + ".exe", home).empty();
    return found ? std::string() : "unknown brain file '" + name + "' (not in " + home + " nor on the PATH)";
}

std::string CliRunner::Validate()
{
    auto& c = m_form.controls;
    const std::string& command = m_options.command;
    if (m_options.opening && *m_options.opening >= c.mmOpen.count())
        return StrFormat("--opening %d: there are %d openings (0..%d)", *m_options.opening, c.mmOpen.count(),
            c.mmOpen.count() - 1);
    std::vector<std::string> brains;
    if (command == "game") {
        brains = m_options.arguments;
    } else if (command == "tournament") {
        for (const std::string& line : c.mmTournament.lines())
            if (!IsBlankListLine(line))
                brains.push_back(line);
        if (brains.size() < 2)
            return "a tournament needs at least two brains in the brain list (List.cfg or --brains)";
    } else if (!command.empty()) {
        const std::string dir = JoinPath(m_form.AppDir(), c.edTournamentLoad.text());
        if (!SavedTournamentExists(dir))
            return "no saved tournament in " + dir;
    }
    for (const std::string& brain : brains)
        if (std::string problem = CheckBrain(brain); !problem.empty())
            return problem;
    return {};
}

bool CliRunner::Loop()
{
    m_lastActivity = HPNow();
    m_stalled = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &m_app, [this] { WatchProgress(); });
    watchdog.start(200);
    m_app.exec();
    if (m_liveLine)
        std::fputs("\n", stdout);
    return !m_stalled && !StopRequested();
}

void CliRunner::WatchProgress()
{
    auto& c = m_form.controls;
    const double limitMs = std::max(c.se_TimeOut.value() * 1000.0 + c.seToler.value(), 1000.0) * 2 + StallGraceMs;
    if (StopRequested() || (HPNow() - m_lastActivity) * MsPerDay > limitMs) {
        m_stalled = !StopRequested();
        if (m_stalled)
            std::fprintf(stderr, "korvane-cli: no move for %.0f s; stopping\n", limitMs / 1000);
        m_app.quit();
    }
}

int CliRunner::StoppedStatus() const { return StopRequested() ? 130 : 1; }

int CliRunner::RunGame()
{
    auto& c = m_form.controls;
    c.edP1.setText(m_options.arguments[0]);
    c.edP2.setText(m_options.arguments[1]);
    c.seGamesCount.setValue(1);
    c.mmMoves.observe([&](ChangeKind kind, int) {
        if (kind == ChangeKind::LineAppended) {
            std::printf("%s\n", c.mmMoves.lines().back().c_str());
            std::fflush(stdout);
            m_lastActivity = HPNow();
        }
    });
    bool ended = false;
    m_form.gameEndedObservers.push_back([&](const GameOutcome&) {
        ended = true;
        m_app.quit();
    });
    c.bbStart.click();
    if (!ended && !Loop())
        return StoppedStatus();
    const GameOutcome& outcome = m_form.LastOutcome();
    std::printf("result: %s winner=%d moves=%d\n", KindText(outcome.kind), outcome.winner, outcome.moves);
    return 0;
}

void CliRunner::WatchTournament()
{
    auto& c = m_form.controls;
    m_liveLine = StdoutIsTerminal();
    m_form.tournamentEndedObservers.push_back([this] {
        m_finished = true;
        m_app.quit();
    });
    c.mmMoves.observe([this](ChangeKind, int) { m_lastActivity = HPNow(); });
    m_form.gameEndedObservers.push_back([this, &c](const GameOutcome& outcome) {
        m_lastActivity = HPNow();
        const std::string pair = StrFormat("%s x %s %d:%d", c.edP1.text().c_str(), c.edP2.text().c_str(),
            m_form.PlayerSlots[1].P1Win + m_form.PlayerSlots[1].P2Win,
            m_form.PlayerSlots[2].P1Win + m_form.PlayerSlots[2].P2Win);
        const std::string line = ProgressText(c.gPlayed.position(), c.gPlayed.maxValue(), pair,
            (HPNow() - m_startTime) * 86400.0);
        if (m_liveLine)
            std::printf("\r%s (%s)\x1b[K", line.c_str(), KindText(outcome.kind));
        else
            std::printf("%s (%s)\n", line.c_str(), KindText(outcome.kind));
        std::fflush(stdout);
    });
}

int CliRunner::FinishTournament()
{
    if (!m_finished && !Loop())
        return StoppedStatus();
    PrintTables();
    std::printf("tournament finished: %d games\n", m_form.controls.gPlayed.maxValue());
    return 0;
}

int CliRunner::ReportFinishedAlready(const std::string& folder) const
{
    std::fprintf(stderr, "korvane-cli: the tournament in %s is finished already\n", folder.c_str());
    PrintTables();
    return 0;
}

int CliRunner::RunTournament(bool start)
{
    auto& c = m_form.controls;
    WatchTournament();
    if (start) {
        c.bbTournament.click();
        return FinishTournament();
    }
    c.bbLoadTournament.click();
    if (m_options.command == "continue") {
        if (m_form.TournamentFinished)
            return ReportFinishedAlready(c.edTournamentLoad.text());
        c.bbContinueTournament.click();
        return FinishTournament();
    }
    if (!m_form.TournamentFinished) {
        std::fprintf(stderr, "korvane-cli: the tournament in %s is not finished: use continue\n",
            c.edTournamentLoad.text().c_str());
        return 2;
    }
    c.seRemoteReplWait.setValue(0);
    c.bbReplay.click();
    return FinishTournament();
}

int CliRunner::RunLoad()
{
    m_form.controls.bbLoadTournament.click();
    PrintTables();
    return 0;
}

int CliRunner::RunStartUp()
{
    auto& c = m_form.controls;
    if (!c.tiTournamentRestart.enabled())
        return 0;
    // With Restart above 0 the saved tournament is loaded and continued, as at any start-up.
    c.tiTournamentRestart.setEnabled(false);
    const std::string dir = JoinPath(m_form.AppDir(), c.edTournamentLoad.text());
    if (!SavedTournamentExists(dir)) {
        std::fprintf(stderr, "korvane-cli: Restart is set, but there is no saved tournament in %s\n", dir.c_str());
        return 0;
    }
    WatchTournament();
    m_form.tiTournamentRestartTimer();
    if (m_form.TournamentFinished && !m_finished)
        return ReportFinishedAlready(dir);
    return FinishTournament();
}

void CliRunner::PrintTables() const
{
    auto& c = m_form.controls;
    std::printf("\nranking:\n%s\ncross table:\n%s\n", GridAsText(c.StringGrid1).c_str(),
        GridAsText(c.sgResults).c_str());
}

} // namespace korvane
