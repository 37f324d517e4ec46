// korvane-cli: the headless organiser.

#include "app/cli_options.h"
#include "controller/console_view.h"
#include "controller/controller.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text_file.h"

#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace korvane;

namespace {

// Runs the start-up as the window does, lets its one-shot timers fire, then shuts down.
int RunStartUp(TForm_Ostrevan& form, QGuiApplication& app)
{
    form.FormCreate();
    QTimer::singleShot(50, &app, [&] { app.quit(); });
    app.exec();
    form.tiLogMessTimer();
    form.FreePlayers();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseCliOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "korvane-cli: %s\n%s", error.c_str(), CliUsage().c_str());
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

    IgnoreSigpipe();
    HPSync();
    HPCalibrate();

    // No display is needed: pictures are rendered off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/korvane-runtime-" + std::to_string(getuid());
        EnsureDirectory(runtime);
        qputenv("XDG_RUNTIME_DIR", runtime.c_str());
    }
    QGuiApplication app(argc, argv);

    ConsoleView view;
    TForm_Ostrevan form(home, view);
    view.messageSink = [&form](const std::string& text) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        form.QueueLog(text);
    };
    form.controls.mmLog.observe([&form](ChangeKind kind, int) {
        if (kind == ChangeKind::LineAppended)
            std::fprintf(stderr, "%s\n", form.controls.mmLog.lines().back().c_str());
    });
    return RunStartUp(form, app);
}
