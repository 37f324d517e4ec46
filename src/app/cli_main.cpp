// korvane-cli: the headless organiser.

#include "app/cli_book.h"
#include "app/cli_options.h"
#include "app/cli_position.h"
#include "app/cli_runner.h"
#include "net/link_settings.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/process_keeper.h"
#include "platform/terminal.h"
#include "platform/text_file.h"

#include <QGuiApplication>
#include <cstdio>
#include <string>

using namespace korvane;

namespace {

// Pictures are rendered off screen: no display is needed.
void PrepareOffscreenQt()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", PrivateRuntimeDirectory().c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The link's secret leaves the environment before any brain or helper could inherit it.
    TakeLinkSecretVariable();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseCliOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "korvane-cli: %s\nTry korvane-cli --help.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(CliUsage().c_str(), stdout);
        return 0;
    }
    const std::string home = options->home.empty() ? CurrentDirectory() : options->home;
    if (!DirectoryExists(home)) {
        std::fprintf(stderr, "korvane-cli: home folder '%s' does not exist\n", home.c_str());
        return 2;
    }
    if (options->command == "book")
        return RunBookCommand(home, *options);
    if (options->command == "position")
        return RunPositionCommand(*options);

    // Before any thread exists: the keeper is forked from a process of one thread.
    StartProcessKeeper();
    IgnoreSigpipe();
    IgnoreFileSizeSignal();
    CatchStopSignals();
    HPSync();
    HPCalibrate();
    PrepareOffscreenQt();
    QGuiApplication app(argc, argv);

    CliRunner runner(home, *options, app);
    return runner.Run();
}
