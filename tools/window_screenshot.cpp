// korvane-screenshot OUT.png [--home DIR]: runs the desktop window through a tournament of our
// own brains, pictures it in the middle of a game once a few games have been played, saves the
// picture as PNG and closes the window as an operator would. Without a display it draws off
// screen. Main thread only.

#include "platform/clock.h"
#include "platform/process.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <optional>

namespace korvane {
namespace {

// The pairs play in the order (0, 1), (0, 2), (1, 2): the two short matches of the random brain
// come first, and the long games of the last match are the ones pictured.
const QString Brains = QStringLiteral("pbrain-test-random\npbrain-test-instant\npbrain-korvane");
constexpr int GamesPerPair = 12;
// The picture waits for two finished matches (so both tables and the ranking have something to
// show), for the status bar's timer to have run during the tournament and then for a game of the
// last match with at least this many stones.
constexpr int GamesBeforePicture = 2 * GamesPerPair;
constexpr int StonesBeforePicture = 12;
constexpr int StartUpDeadlineMs = 5000;
constexpr int PictureDeadlineMs = 180000;

struct Options {
    QString out;
    QString home; // empty: a temporary folder
};

std::optional<Options> ParseArguments(const QStringList& args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size())
            options.home = args[++i];
        else if (options.out.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            options.out = args[i];
        else
            return std::nullopt;
    }
    if (options.out.isEmpty())
        return std::nullopt;
    return options;
}

// Runs the event loop until done() holds or the deadline passes; moves are checked between two
// looks, so the state seen when it returns true is the state that will be pictured.
bool RunUntil(const std::function<bool()>& done, int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Types the brain list and the games count into the window and presses START.
void StartTournament(MainWindow& window)
{
    window.findChild<QPlainTextEdit*>(QStringLiteral("brainListMemo"))->setPlainText(Brains);
    window.findChild<QSpinBox*>(QStringLiteral("gamesPerPairEdit"))->setValue(GamesPerPair);
    window.findChild<QPushButton*>(QStringLiteral("startTournamentButton"))->click();
}

// The window with the cross table and the ranking both in view.
QImage PictureOfWindow(MainWindow& window)
{
    FormControls& c = window.controller().controls;
    c.resultsTabs.setActivePage(tabs::Table);
    c.settingsTabs.setActivePage(tabs::Rank);
    return window.grab().toImage();
}

// Counts the games that have ended.
struct GameEndCounter : GameObserver {
    int count = 0;
    void onGameEnded(const GameOutcome&) override { ++count; }
};

bool TakePicture(MainWindow& window, const QString& out)
{
    MainForm& form = window.controller();
    GameEndCounter ended;
    form.game().AddObserver(&ended);
    const int& gamesEnded = ended.count;
    if (!RunUntil([&] { return !form.controls.limitsOnTimer.enabled(); }, StartUpDeadlineMs)) {
        std::fprintf(stderr, "korvane-screenshot: the window did not start up\n");
        form.game().RemoveObserver(&ended);
        return false;
    }
    const std::string clockBefore = form.controls.tournamentTimeLabel.caption();
    StartTournament(window);
    const bool ready = RunUntil(
        [&] {
            return gamesEnded >= GamesBeforePicture && !form.tournament().GameFinished
                && form.game().MoveCount >= StonesBeforePicture
                && form.controls.tournamentTimeLabel.caption() != clockBefore;
        },
        PictureDeadlineMs);
    if (!ready) {
        std::fprintf(
            stderr, "korvane-screenshot: no game in progress after %d games\n", gamesEnded);
        form.game().RemoveObserver(&ended);
        return false;
    }
    const QImage picture = PictureOfWindow(window);
    // Written aside and renamed, so a failed run leaves an earlier picture as it was.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "korvane-screenshot: cannot write %s\n", qPrintable(out));
        return false;
    }
    std::printf("%s: %dx%d, %d games played, %d stones on the board\n", qPrintable(out),
        picture.width(), picture.height(), gamesEnded, form.game().MoveCount);
    form.game().RemoveObserver(&ended);
    return true;
}

int Run(const Options& options)
{
    // The brains lie beside this program, and the organiser looks for them on the PATH.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(QCoreApplication::applicationDirPath()) + ':' + path);
    QTemporaryDir scratch;
    const QString home = options.home.isEmpty() ? scratch.path() : options.home;
    if (home.isEmpty() || !QDir().mkpath(home)) {
        std::fprintf(stderr, "korvane-screenshot: no home folder\n");
        return 1;
    }
    bool saved = false;
    {
        MainWindow window(QDir(home).absolutePath().toStdString());
        window.show();
        saved = TakePicture(window, QFileInfo(options.out).absoluteFilePath());
        window.close();
    }
    return saved ? 0 : 1;
}

} // namespace
} // namespace korvane

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korvane::IgnoreSigpipe();
    korvane::HPSync();
    korvane::HPCalibrate();
    QApplication app(argc, argv);
    const auto options = korvane::ParseArguments(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: korvane-screenshot OUT.png [--home DIR]\n");
        return 2;
    }
    return korvane::Run(*options);
}
