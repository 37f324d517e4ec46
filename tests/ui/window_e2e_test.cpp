// The desktop window driven as a person drives it: the brain list typed in, START pressed, the
// message boxes answered and the board clicked, with real brains playing the other side.

#include "controller/board_renderer.h"
#include "platform/text_file.h"
#include "players/human_player.h"
#include "support/game_fixture.h"
#include "support/test_support.h"
#include "tournament/results_text.h"
#include "ui/board_widget.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// In milliseconds, as WaitUntil takes them: one limit for a whole tournament, one for a single
// move or message box.
constexpr int TournamentDeadlineMs = 120000;
constexpr int MoveDeadlineMs = 10000;

// Stands in for the operator: answers every modal message box with its default button as soon
// as it shows, and keeps the texts. Main thread; its timer also fires inside the box's own loop.
class MessageBoxAnswerer {
public:
    // Polls every 20 ms; a box's exec runs its own event loop, where this timer also fires, so a
    // box opened by a click in the test is answered while that click is still blocked.
    MessageBoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }

    // Each answered box's text, in the order the boxes showed.
    std::vector<std::string> texts;
    // The answer to a question that "Yes" or "No" answers; its default is "No".
    bool answerYes = false;

private:
    // Only a visible modal QMessageBox is answered. Yes is clicked only when answerYes is set and
    // the box has a Yes button; otherwise its default button is clicked, and a box with neither is
    // accepted.
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box that is modal but not yet shown is left for the next tick.
        if (!box || !box->isVisible())
            return;
        texts.push_back(box->text().toStdString());
        if (QAbstractButton* yes = box->button(QMessageBox::Yes); yes && answerYes)
            yes->click();
        else if (QAbstractButton* ok = box->defaultButton())
            ok->click();
        else
            box->accept();
    }

    // Declared after the window, so it is destroyed before it; TearDown has reset the window by
    // then.
    QTimer m_timer;
};

class WindowEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test brains and fixture programs are found through the build's bin folder on PATH.
        PutBinDirOnPath();
        openWindow();
    }

    // Used by SetUp and by tests that reopen the window. The watcher is added last, so it sees
    // only the games that start after the start-up.
    void openWindow()
    {
        window = std::make_unique<MainWindow>(home.path());
        window->show();
        // The start-up timer switches the limits on; a tournament starts after it.
        ASSERT_TRUE(WaitUntil([&] { return !form().controls.limitsOnTimer.enabled(); }, 2000));
        // The start-up's offer of an unfinished tournament has been made.
        PumpEvents(50);
        // Each call is paired with a removal in closeWindow or TearDown.
        form().game().AddObserver(&watcher);
    }

    void closeWindow()
    {
        // The watcher is taken off the game before the window is destroyed.
        form().game().RemoveObserver(&watcher);
        // close returns true only when the window accepted closing.
        EXPECT_TRUE(window->close());
        window.reset();
    }

    void TearDown() override
    {
        // The window is null here when the test ended with closeWindow.
        if (window)
            form().game().RemoveObserver(&watcher);
        window.reset();
        // No brain process started from the home folder may outlive the test by more than 5
        // seconds.
        EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 5000))
            << "a brain was left running";
    }

    MainForm& form() { return window->controller(); }
    Game& game() { return form().game(); }
    bool finished() { return form().tournament().TournamentFinished; }

    // Looks up a widget by object name; a missing one is reported as a test failure and nullptr is
    // returned.
    template <typename W> W* widget(const char* name)
    {
        W* found = window->findChild<W*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no widget " << name;
        return found;
    }

    // Types the brain list and the games count into their widgets and presses START.
    void startTournament(const QString& brains, int games)
    {
        // The list goes into the widget as typed text, blank lines included, so the window itself
        // has to clean it.
        widget<QPlainTextEdit>("brainListMemo")->setPlainText(brains);
        widget<QSpinBox>("gamesPerPairEdit")->setValue(games);
        widget<QPushButton>("startTournamentButton")->click();
    }

    // The person of the side is on move and its thread waits for the click.
    bool humanWaits(int side = 1)
    {
        // The cast gives null when the side's player is a brain or there is none, so the check is
        // false for those.
        auto* human = dynamic_cast<HumanPlayer*>(game().PlayerOf(side));
        return game().CurPlayerIndex == side && human && human->WaitingForClick();
    }

    // Aims 8 pixels into the cell from its top-left corner. The board takes the move from a button
    // release alone, so no press is sent.
    void clickCell(Move cell)
    {
        const QPointF at(
            cell.x * CellPixels + CellOriginX + 8, cell.y * CellPixels + CellOriginY + 8);
        QWidget* board = window->board();
        QMouseEvent release(QEvent::MouseButtonRelease, at, board->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(board, &release);
    }

    // What the window's game reports: every outcome, and the move clock's ticks.
    struct Watcher : GameObserver {
        void onGameEnded(const GameOutcome& outcome) override { outcomes.push_back(outcome); }
        void onThinkTick(int, double, std::int32_t) override { ++thinkTicks; }
        std::vector<GameOutcome> outcomes;
        int thinkTicks = 0;
    };

    TempDir home;
    std::unique_ptr<MainWindow> window;
    MessageBoxAnswerer answerer;
    Watcher watcher;
    // A reference into the watcher, valid for as long as the fixture lives.
    std::vector<GameOutcome>& outcomes = watcher.outcomes;
};

TEST_F(WindowEndToEndTest, TournamentStartedFromTheWindowPlaysToTheEndAndClosesWithSettingsSaved)
{
    const std::vector<std::string> brains { "pbrain-test-instant", "pbrain-test-random",
        "pbrain-korvane" };
    QLineEdit* folder = widget<QLineEdit>("tournamentFolderEdit");
    folder->selectAll();
    folder->insert("Cup"); // typed over, as a person edits it
    // One game a pair; the blank line between the brains must not become a brain.
    startTournament("pbrain-test-instant\npbrain-test-random\n\npbrain-korvane\n", 1);
    ASSERT_TRUE(WaitUntil([&] { return finished(); }, TournamentDeadlineMs));
    // No message box may show during the whole run.
    EXPECT_TRUE(answerer.texts.empty()) << answerer.texts.front();

    // One game per pair, in the order (0, 1), (0, 2), (1, 2); the blank line is gone.
    ASSERT_EQ(outcomes.size(), 3u);
    auto* table = widget<QTableView>("crossTableGrid");
    ASSERT_TRUE(table);
    // Reads the text the table shows, through its model.
    const auto cell = [&](int row, int col) {
        return table->model()->index(row, col).data().toString().toStdString();
    };
    // A cross cell holds the result of its column's brain against its row's brain.
    const std::pair<int, int> pairs[] = { { 0, 1 }, { 0, 2 }, { 1, 2 } };
    for (int k = 0; k < 3; ++k) {
        const auto [p, q] = pairs[k];
        EXPECT_EQ(cell(0, q + 1), brains[q]);
        EXPECT_EQ(cell(q + 1, 0), brains[q]);
        const int w1 = outcomes[k].winner == 1, w2 = outcomes[k].winner == 2;
        EXPECT_EQ(cell(p + 1, q + 1), CrossCellText(w2, w1)) << "pair " << p << "," << q;
        EXPECT_EQ(cell(q + 1, p + 1), CrossCellText(w1, w2)) << "pair " << p << "," << q;
    }
    auto* ranking = widget<QTableView>("rankingGrid");
    // A header row plus one row for each of the three brains.
    ASSERT_EQ(ranking->model()->rowCount(), 4);
    std::vector<std::string> ranked;
    for (int row = 1; row <= 3; ++row)
        ranked.push_back(ranking->model()->index(row, 1).data().toString().toStdString());
    // The order of the ranking depends on the games, so only the set of names is checked.
    EXPECT_TRUE(std::is_permutation(ranked.begin(), ranked.end(), brains.begin()));
    // The tables' own labels are in the window's language.
    EXPECT_EQ(ranking->model()->index(0, 4).data().toString(), "Moves");
    EXPECT_EQ(ranking->model()->index(0, 2).data().toString(), "Points");
    // With three brains, row 6 of the cross table is the moves row, the same n + 3 that FiguresOf
    // reads.
    EXPECT_EQ(cell(6, 0), "Moves");

    // Closing must end the brains before the window object is destroyed.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 5000))
        << "closing the window ends the brains";
    window.reset();
    // The files written on closing keep the brain list, the typed folder and the tournament state.
    const std::string list = ReadBytes(home.file("List.cfg"));
    for (const std::string& brain : brains)
        EXPECT_NE(list.find(brain), std::string::npos) << list;
    EXPECT_NE(ReadBytes(home.file("Brondel.cfg")).find("TournamentDir=Cup"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(home.file("Cup/Brondel.trn")));
}

// The first free cell from the middle row downwards and round: enough to finish a game.
Move NextFreeCell(const Game& game)
{
    // Walks rows from 10 downwards, wrapping to the top, each row from column 5 onwards. On a
    // board of 20, i = 0 gives (5, 10), i = 15 gives (0, 10) and i = 20 gives (5, 11).
    for (int i = 0; i < DefaultBoardSize * DefaultBoardSize; ++i) {
        const int y = (10 + i / DefaultBoardSize) % DefaultBoardSize, x = (5 + i) % DefaultBoardSize;
        if (game.IsFreeCell(x, y))
            return { x, y };
    }
    // A full board gives a default Move.
    return {};
}

TEST_F(WindowEndToEndTest, PersonPlaysABrainByClickingTheBoardUntilTheGameEnds)
{
    // Copied before any stone is drawn, to compare each clicked cell's picture with later.
    const QImage emptyBoard = window->board()->picture().copy();
    startTournament("HOMO-you\npbrain-test-instant", 1);
    // The only message so far is the start prompt, answered with OK.
    ASSERT_EQ(answerer.texts, std::vector<std::string> { "Press \"OK\" to start game" });

    std::vector<Move> clicked;
    // The 200-click cap ends the loop if the game never finishes.
    while (!finished() && clicked.size() < 200) {
        ASSERT_TRUE(WaitUntil([&] { return finished() || humanWaits(); }, MoveDeadlineMs));
        if (finished())
            break;
        const Move cell = NextFreeCell(game());
        const int before = game().MoveCount;
        clickCell(cell);
        clicked.push_back(cell);
        // The move must be on the board before the next loop looks for a free cell.
        ASSERT_TRUE(WaitUntil([&] { return game().MoveCount > before; }, MoveDeadlineMs));
    }
    ASSERT_TRUE(finished());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(
        outcomes[0].kind == GameOutcome::Kind::Five || outcomes[0].kind == GameOutcome::Kind::Tie);
    EXPECT_EQ(outcomes[0].moves, game().MoveCount);
    // The person moved first, so the moves alternate and every click is a stone of side 1.
    EXPECT_EQ(int(clicked.size()), (game().MoveCount + 1) / 2);
    for (const Move& cell : clicked) {
        EXPECT_EQ(game().board[cell.x][cell.y].Mark, game().MarkOfSide(1))
            << cell.x << "," << cell.y;
        const QRect area(CellLeft(cell.x), CellTop(cell.y), CellPixels, CellPixels);
        // Each clicked cell's area must look different from the empty board's.
        EXPECT_NE(window->board()->picture().copy(area), emptyBoard.copy(area)) << "drawn";
    }
    EXPECT_EQ(answerer.texts.size(), 1u) << "no other message";
}

TEST_F(WindowEndToEndTest, PersonWhoDoesNotClickInTimeLosesByTimeOutOnTheLateClick)
{
    // A move limit of 1 with this tolerance runs out while the test keeps waiting without
    // clicking.
    widget<QSpinBox>("moveLimitEdit")->setValue(1);
    widget<QSpinBox>("toleranceEdit")->setValue(200);
    startTournament("HOMO-you\npbrain-test-instant", 1);
    ASSERT_TRUE(WaitUntil([&] { return humanWaits(); }, MoveDeadlineMs));
    // The time check reports the time-out at once; the game then waits for the late move.
    const auto& log = form().controls.logMemo;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto& lines = log.lines();
            // The time check writes this line to the log when it reports the time-out.
            return std::find(lines.begin(), lines.end(), "OnTimeoutEvent") != lines.end();
        },
        MoveDeadlineMs));
    // Gives the game time to end, to show that it does not end before the late move.
    PumpEvents(200);
    EXPECT_FALSE(finished()) << "the game waits for the late move";
    EXPECT_TRUE(game().Running());

    // Only the late click ends the game.
    clickCell({ 10, 10 });
    ASSERT_TRUE(WaitUntil([&] { return finished(); }, MoveDeadlineMs));
    ASSERT_EQ(answerer.texts.size(), 2u);
    EXPECT_EQ(answerer.texts[0], "Press \"OK\" to start game");
    EXPECT_EQ(answerer.texts[1], "HOMO-you Time Expired");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, GameOutcome::Kind::Timeout);
    EXPECT_EQ(outcomes[0].winner, 2);
    // The move made after the time ran out never reaches the board.
    EXPECT_TRUE(game().IsFreeCell(10, 10)) << "a move out of time is not placed";
    EXPECT_EQ(widget<QLabel>("firstThinkLabel")->text(), "Timeout");
    // The time-out is also written to the error file in the tournament folder.
    EXPECT_NE(ReadBytes(home.file("Test/Brondel.err")).find("TIMEOUT"), std::string::npos);
}

TEST_F(WindowEndToEndTest, StopEndsTheGameAtOnceAndLoadAndContinuePlayTheTournamentToItsEnd)
{
    // The slow brain thinks past the move clock's first tick, so the clock is seen running.
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "700");
    // Both ways to stop are tried: the window's button and the controller's own control.
    const std::vector<std::pair<std::string, std::function<void()>>> stopButtons {
        { "stopTournamentButton", [&] { widget<QPushButton>("stopTournamentButton")->click(); } },
        { "stopGameButton", [&] { form().controls.stopGameButton.click(); } },
    };
    // The second START goes over the unfinished tournament the first one left: asked, and yes.
    answerer.answerYes = true;
    for (const auto& [name, stop] : stopButtons) {
        SCOPED_TRACE(name);
        startTournament("pbrain-test-slow\npbrain-test-instant", 1);
        // Taken before each run, so each stop follows a tick of its own run.
        const int ticksBefore = watcher.thinkTicks;
        ASSERT_TRUE(
            WaitUntil([&] { return game().MoveCount >= 2 && watcher.thinkTicks > ticksBefore; },
                MoveDeadlineMs));
        stop();
        // Snapshots taken right after the stop; nothing may change them afterwards.
        const int stones = game().MoveCount;
        const int ticks = watcher.thinkTicks;
        const QImage board = window->board()->picture().copy();
        // Longer than the slow brain's think: its answer on the way is not placed either.
        PumpEvents(1200);
        EXPECT_EQ(game().MoveCount, stones);
        EXPECT_EQ(window->board()->picture(), board);
        EXPECT_EQ(watcher.thinkTicks, ticks) << "the move clock still ticks";
        EXPECT_FALSE(game().Running());
        // A stopped game keeps no player on either side.
        EXPECT_FALSE(game().PlayerOf(1));
        EXPECT_FALSE(game().PlayerOf(2));
        EXPECT_TRUE(outcomes.empty()) << "a stopped game has no outcome";
        EXPECT_FALSE(finished());
        EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000))
            << "a brain is still running";
        EXPECT_TRUE(widget<QPushButton>("startTournamentButton")->isEnabled());
    }

    // Load and then continue, after two stopped starts in the same folder.
    widget<QPushButton>("loadTournamentButton")->click();
    auto* continueButton = widget<QPushButton>("continueTournamentButton");
    ASSERT_TRUE(continueButton->isEnabled());
    continueButton->click();
    ASSERT_TRUE(WaitUntil([&] { return finished(); }, TournamentDeadlineMs));
    // The first START found nothing unfinished; only the second asked.
    ASSERT_EQ(answerer.texts.size(), 1u) << "START over the first run was asked, nothing else";
    EXPECT_NE(answerer.texts[0].find("unfinished tournament of 2 brains"), std::string::npos);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(
        outcomes[0].kind == GameOutcome::Kind::Five || outcomes[0].kind == GameOutcome::Kind::Tie);
    std::vector<std::string> record;
    // Two lines besides one line per move.
    ASSERT_TRUE(ReadTextLines(home.file("Test/0102pbpb01.rec"), record));
    EXPECT_EQ(record.size(), std::size_t(2 + outcomes[0].moves));
    EXPECT_NE(
        ReadBytes(home.file("Test/Brondel.trn")).find("TournamentFinished=1"), std::string::npos);
}

TEST_F(WindowEndToEndTest, StartWithTooFewBrainsSaysWhyAndStartsNothing)
{
    // An empty list, a list of blank lines only, and a single brain.
    for (const QString& list : { QString(), QStringLiteral("\n  \n"), QStringLiteral("pbrain-test-instant\n") }) {
        SCOPED_TRACE(list.toStdString());
        answerer.texts.clear();
        startTournament(list, 1);
        ASSERT_TRUE(WaitUntil([&] { return !answerer.texts.empty(); }, MoveDeadlineMs));
        EXPECT_NE(answerer.texts[0].find("two brains at least"), std::string::npos) << answerer.texts[0];
        PumpEvents(100);
        EXPECT_EQ(answerer.texts.size(), 1u);
        EXPECT_FALSE(game().Running());
        EXPECT_TRUE(widget<QPushButton>("startTournamentButton")->isEnabled()) << "the window is not left running";
        // A refused start writes nothing to the log.
        EXPECT_TRUE(form().controls.logMemo.lines().empty()) << form().controls.logMemo.lines().front();
    }
    // No state is saved, and no file whose name starts with ERR is left in the home folder; rfind
    // from position 0 matches only at the start of the name.
    EXPECT_FALSE(std::filesystem::exists(home.file("Test/Brondel.trn")));
    for (const auto& entry : std::filesystem::directory_iterator(home.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("ERR", 0), std::string::npos) << entry.path();
}

TEST_F(WindowEndToEndTest, StartOverAnUnfinishedTournamentAsksAndReopeningOffersToContinueIt)
{
    // Each move takes long enough for the stop to come while the tournament is still running.
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "300");
    startTournament("pbrain-test-slow\npbrain-test-instant\npbrain-korvane", 2);
    ASSERT_TRUE(WaitUntil([&] { return outcomes.size() >= 1; }, TournamentDeadlineMs));
    widget<QPushButton>("stopTournamentButton")->click();
    // The saved state after the stop, to prove later that nothing rewrites it.
    const std::string saved = ReadBytes(home.file("Test/Brondel.trn"));

    // START over it: "No" keeps the saved tournament as it is.
    startTournament("pbrain-test-instant\npbrain-korvane", 3);
    ASSERT_EQ(answerer.texts.size(), 1u);
    // The question names the saved tournament's 3 brains, not the 2 typed for this START.
    EXPECT_NE(answerer.texts[0].find("unfinished tournament of 3 brains"), std::string::npos) << answerer.texts[0];
    EXPECT_FALSE(game().Running());
    EXPECT_EQ(ReadBytes(home.file("Test/Brondel.trn")), saved);
    EXPECT_TRUE(widget<QPushButton>("startTournamentButton")->isEnabled());

    // Reopened, the window loads it and offers to continue; "No" leaves it loaded and ready.
    closeWindow();
    answerer.texts.clear();
    openWindow();
    ASSERT_TRUE(WaitUntil([&] { return !answerer.texts.empty(); }, MoveDeadlineMs));
    EXPECT_NE(answerer.texts[0].find("Continue it now?"), std::string::npos) << answerer.texts[0];
    EXPECT_FALSE(game().Running());
    // The saved tournament's games count is shown, not the 3 typed for the refused START.
    EXPECT_EQ(widget<QSpinBox>("gamesPerPairEdit")->value(), 2) << "the saved games count is shown";
    EXPECT_TRUE(widget<QPushButton>("continueTournamentButton")->isEnabled());
    EXPECT_EQ(ReadBytes(home.file("Test/Brondel.trn")), saved);

    // Reopened again, "Yes" plays it to its end.
    closeWindow();
    // The reopened window's offer is answered Yes, and the tournament continues on its own.
    answerer.answerYes = true;
    openWindow();
    ASSERT_TRUE(WaitUntil([&] { return finished(); }, TournamentDeadlineMs));
    // The watcher's list spans all the windows: 3 brains make 3 pairs, and 2 games a pair make 6
    // games in all.
    EXPECT_EQ(outcomes.size(), 6u) << "the stopped game is played again, the first is kept";
}

// The table and ranking cells that follow from the games alone (no times).
struct GameFigures {
    std::vector<std::string> moves, sums, ranking;
    // The defaulted comparison compares all three vectors.
    bool operator==(const GameFigures&) const = default;
};

// The cross table is indexed column first. For n brains, each brain's column holds its sum at row
// n + 1 and its moves at row n + 3; with 3 brains, rows 4 and 6. The ranking is read row by row.
GameFigures FiguresOf(const Tournament& tournament)
{
    GameFigures figures;
    const TableCells cross = tournament.CrossTableCells();
    const int n = int(tournament.Roster.size());
    for (int col = 1; col <= n; ++col) {
        figures.sums.push_back(cross[col][n + 1]);
        figures.moves.push_back(cross[col][n + 3]);
    }
    const TableCells ranking = tournament.RankingTableCells();
    // The first column's length is the row count; the cells are read row by row across the
    // columns.
    for (std::size_t row = 0; row < ranking[0].size(); ++row)
        for (const auto& column : ranking)
            figures.ranking.push_back(column[row]);
    return figures;
}

TEST_F(WindowEndToEndTest, FiguresAfterTwoResumesEqualThoseOfAnUninterruptedRun)
{
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "100");
    const QString brains = QStringLiteral("pbrain-test-slow\npbrain-test-instant\npbrain-korvane");
    startTournament(brains, 2);
    ASSERT_TRUE(WaitUntil([&] { return finished(); }, TournamentDeadlineMs));
    const GameFigures uninterrupted = FiguresOf(form().tournament());
    ASSERT_EQ(uninterrupted.moves.size(), 3u);
    for (const std::string& cell : uninterrupted.moves)
        EXPECT_NE(cell.find('/'), std::string::npos) << "an average over 4 games: " << cell;

    // Again in another folder, stopped twice in the middle of a game, loaded and continued.
    QLineEdit* folder = widget<QLineEdit>("tournamentFolderEdit");
    folder->selectAll();
    folder->insert("Resumed");
    startTournament(brains, 2);
    for (int resume = 0; resume < 2; ++resume) {
        const std::size_t before = outcomes.size();
        // Waiting for a new outcome and a game of at least 4 moves means the stop lands in the
        // middle of a game.
        ASSERT_TRUE(WaitUntil([&] { return outcomes.size() > before && game().MoveCount >= 4; }, TournamentDeadlineMs));
        widget<QPushButton>("stopTournamentButton")->click();
        // Continue loads the folder named here, the one the stopped run used.
        form().controls.loadFolderEdit.setText("Resumed");
        widget<QPushButton>("continueTournamentButton")->click();
        ASSERT_TRUE(WaitUntil([&] { return game().Running(); }, TournamentDeadlineMs));
        // The status bar counts the time played, not the time of day.
        form().onStatusTimer();
        EXPECT_TRUE(std::regex_match(form().controls.tournamentTimeLabel.caption(), std::regex(" 00:0[0-5]:[0-9]{2} ")))
            << form().controls.tournamentTimeLabel.caption();
    }
    ASSERT_TRUE(WaitUntil([&] { return finished(); }, TournamentDeadlineMs));
    const GameFigures resumed = FiguresOf(form().tournament());
    // The stops and continues must leave the same moves, sums and ranking as the run without
    // breaks.
    EXPECT_EQ(resumed.moves, uninterrupted.moves);
    EXPECT_EQ(resumed.sums, uninterrupted.sums);
    EXPECT_EQ(resumed.ranking, uninterrupted.ranking);
}

// Seconds of a status-bar time " hh:mm:ss ".
long long ShownSeconds(const std::string& caption)
{
    std::smatch parts;
    // Hours take two or more digits. Worked example: " 01:02:03 " gives 3600 + 120 + 3 = 3723; a
    // caption that does not match gives -1.
    if (!std::regex_match(caption, parts, std::regex(" ([0-9]{2,}):([0-9]{2}):([0-9]{2}) ")))
        return -1;
    return std::stoll(parts[1]) * 3600 + std::stoll(parts[2]) * 60 + std::stoll(parts[3]);
}

TEST_F(WindowEndToEndTest, TheStatusBarCountsThePlayedTimeOfEverySessionAcrossClosingTheWindow)
{
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "200");
    QElapsedTimer wall;
    wall.start();
    // Ten games a pair, so the tournament outlasts every session.
    startTournament("pbrain-test-slow\npbrain-test-instant\npbrain-korvane", 10);
    // Each session is timed from inside its run to before its close; between sessions the
    // window stays closed for a while that must not count.
    constexpr int SessionMs = 2500, ClosedMs = 3000;
    double playedMs = 0;
    const auto shownSeconds = [&] {
        form().onStatusTimer();
        return ShownSeconds(form().controls.tournamentTimeLabel.caption());
    };
    // Both reopened windows offer to continue, and both offers are answered Yes.
    answerer.answerYes = true; // the reopened window's offer to continue
    for (int session = 0; session < 2; ++session) {
        QElapsedTimer timer;
        timer.start();
        PumpEvents(SessionMs);
        ASSERT_FALSE(finished());
        // Only the time inside each session counts as played.
        playedMs += double(timer.elapsed());
        closeWindow();
        PumpEvents(ClosedMs);
        openWindow();
        ASSERT_TRUE(WaitUntil([&] { return game().Running(); }, MoveDeadlineMs)) << "continued on reopening";
    }
    QElapsedTimer timer;
    timer.start();
    PumpEvents(1000);
    playedMs += double(timer.elapsed());
    const long long shown = shownSeconds();
    // A second of rounding is allowed below. Above, the wall time loses the two closed gaps of 3 s
    // each, plus a second of slack: after 16 s of wall time the shown time may be at most 16 - 6 +
    // 1 = 11 s.
    EXPECT_GE(shown + 1, std::llround(playedMs / 1000)) << "every session counts";
    EXPECT_LE(shown, wall.elapsed() / 1000 - 2 * ClosedMs / 1000 + 1) << "the closed window's time does not";

    // A damaged time file is told in the log, and the time counts from the load.
    closeWindow();
    // The elapsed seconds are replaced with text that is not a number.
    WriteFileAtomically(home.file("Test/Elapsed.cfg"), "ElapsedSeconds=twelve\r\n");
    openWindow();
    ASSERT_TRUE(WaitUntil([&] { return game().Running(); }, MoveDeadlineMs));
    // The message log: the window's tab and the tournament folder's file.
    const auto& log = form().controls.messageMemo;
    ASSERT_TRUE(WaitUntil([&] {
        const auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Elapsed.cfg is damaged") != std::string::npos
                && line.find("counts from this load") != std::string::npos;
        });
    }, MoveDeadlineMs));
    // Counting restarts from this load, so the time shown is small.
    EXPECT_LE(shownSeconds(), 2);
    // Stopped so that TearDown finds no brain running.
    widget<QPushButton>("stopTournamentButton")->click();
}

// Board size, rule and openings are the tournament's while it runs; a continue shows its own
// whatever the controls were turned to meanwhile.
TEST_F(WindowEndToEndTest, TheLeagueControlsAreLockedWhileATournamentRunsAndAContinueShowsItsOwn)
{
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "200");
    // The rule is chosen by clicking the radio button whose text matches.
    const auto chooseLeague = [&](int size, const char* rule) {
        widget<QSpinBox>("boardSizeEdit")->setValue(size);
        for (QRadioButton* button : widget<QWidget>("ruleGroup")->findChildren<QRadioButton*>())
            if (button->text() == QString::fromLatin1(rule))
                button->click();
    };
    const char* const leagueControls[]
        = { "boardSizeEdit", "ruleGroup", "openingsMemo", "useOpeningBox", "randomOpeningBox", "openingIndexEdit" };
    const auto expectLocked = [&](bool locked) {
        for (const char* name : leagueControls)
            EXPECT_EQ(widget<QWidget>(name)->isEnabled(), !locked) << name;
    };
    // The tournament starts on a 15 x 15 renju league.
    chooseLeague(15, "renju");
    startTournament("pbrain-test-slow\npbrain-test-instant", 4);
    ASSERT_TRUE(WaitUntil([&] { return game().Running(); }, MoveDeadlineMs));
    EXPECT_EQ(game().board.size, 15);
    expectLocked(true);
    widget<QPushButton>("stopTournamentButton")->click();
    expectLocked(false);

    // The controls are turned back to 20 x 20 freestyle before continuing, to show that the
    // continue does not use them.
    chooseLeague(20, "freestyle");
    // Test is the folder the stopped run used.
    form().controls.loadFolderEdit.setText("Test");
    widget<QPushButton>("continueTournamentButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return game().Running(); }, MoveDeadlineMs));
    EXPECT_EQ(game().board.size, 15);
    EXPECT_EQ(widget<QSpinBox>("boardSizeEdit")->value(), 15);
    EXPECT_EQ(form().controls.ruleGroup.itemIndex(), int(GameRule::Renju));
    expectLocked(true);
    widget<QPushButton>("stopTournamentButton")->click();
}

// The books keep no board size or rule: START in book mode on another league says why and
// leaves the window ready.
TEST_F(WindowEndToEndTest, BookModeOnAnotherLeagueIsRefusedAtStart)
{
    // The code word switches the window into book mode.
    form().controls.recordFileEdit.setText("quota");
    widget<QSpinBox>("boardSizeEdit")->setValue(15);
    startTournament("pbrain-test-instant\npbrain-korvane", 2);
    ASSERT_TRUE(WaitUntil([&] { return !answerer.texts.empty(); }, MoveDeadlineMs));
    EXPECT_NE(answerer.texts[0].find("Book mode learns only 20 x 20 freestyle games"), std::string::npos)
        << answerer.texts[0];
    PumpEvents(100);
    EXPECT_FALSE(game().Running());
    EXPECT_TRUE(widget<QPushButton>("startTournamentButton")->isEnabled()) << "the window is not left running";
    EXPECT_TRUE(widget<QSpinBox>("boardSizeEdit")->isEnabled());
    // The refused start saves no tournament.
    EXPECT_FALSE(std::filesystem::exists(home.file("Test/Brondel.trn")));
}

TEST_F(WindowEndToEndTest, AnUnplayedMatchIsEmptyInTheCrossTable)
{
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "300");
    startTournament("pbrain-test-slow\npbrain-test-instant", 1);
    // One move shows the first game is under way, but no match has finished yet.
    ASSERT_TRUE(WaitUntil([&] { return game().MoveCount >= 1; }, MoveDeadlineMs));
    const TableCells cross = form().tournament().CrossTableCells();
    // The cells are indexed column first; both of the pair's cells stay empty until its game has
    // ended.
    EXPECT_EQ(cross[1][2], "");
    EXPECT_EQ(cross[2][1], "");
    widget<QPushButton>("stopTournamentButton")->click();
}

TEST_F(WindowEndToEndTest, TwoPersonsPlayOneGameByClickingTheBoardToAFive)
{
    auto& c = form().controls;
    // The first box starts checked, as the check below shows; clicking both boxes puts a person on
    // each seat.
    for (const char* box : { "firstSeatBrainBox", "secondSeatBrainBox" }) {
        auto* ai = window->findChild<QCheckBox*>(QString::fromLatin1(box));
        ASSERT_TRUE(ai);
        ASSERT_TRUE(ai->isEnabled() && ai->isVisible()) << box;
        ai->click();
    }
    EXPECT_FALSE(c.firstSeatBrainBox.checked());
    for (const auto& [name, text] : { std::pair { "firstSeatEdit", "Ann" }, std::pair { "secondSeatEdit", "Bob" } }) {
        QLineEdit* edit = widget<QLineEdit>(name);
        edit->selectAll();
        edit->insert(QString::fromLatin1(text));
    }
    QPushButton* start = widget<QPushButton>("playGameButton");
    ASSERT_TRUE(start->isVisible() && start->isEnabled());
    start->click();
    ASSERT_EQ(answerer.texts, std::vector<std::string> { "Press \"OK\" to start game" });

    // Ann builds a row on line 10, Bob plays far away on line 0.
    for (int i = 0; i < 9 && outcomes.empty(); ++i) {
        const int side = i % 2 + 1;
        const Move cell = side == 1 ? Move { 5 + i / 2, 10 } : Move { 5 + i / 2, 0 };
        ASSERT_TRUE(WaitUntil([&] { return humanWaits(side); }, MoveDeadlineMs)) << i;
        const int before = game().MoveCount;
        clickCell(cell);
        ASSERT_TRUE(WaitUntil([&] { return game().MoveCount > before; }, MoveDeadlineMs)) << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }, MoveDeadlineMs));
    EXPECT_EQ(outcomes[0].kind, GameOutcome::Kind::Five);
    EXPECT_EQ(outcomes[0].winner, 1);
    EXPECT_EQ(outcomes[0].moves, 9);
    EXPECT_EQ(outcomes.size(), 1u) << "a person plays one game";
    // A single game played from playGameButton saves no tournament state.
    EXPECT_FALSE(std::filesystem::exists(home.file("Test/Brondel.trn"))) << "no tournament was saved";
}

} // namespace
} // namespace korvane::test
