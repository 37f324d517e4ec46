// korvane: the desktop organiser.

#include "net/link_settings.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/process_keeper.h"
#include "platform/terminal.h"
#include "platform/text_file.h"
#include "ui/main_window.h"
#include "ui/window_language.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The link's secret leaves the environment before any brain or helper could inherit it.
    korvane::TakeLinkSecretVariable();
    // Before any thread exists: the keeper is forked from a process of one thread.
    korvane::StartProcessKeeper();
    korvane::IgnoreSigpipe();
    korvane::IgnoreFileSizeSignal();
    korvane::HPSync();
    korvane::HPCalibrate();
    QApplication app(argc, argv);
    std::string home = korvane::CurrentDirectory();
    const QStringList args = app.arguments();
    int homeAt = args.indexOf("--home");
    if (homeAt >= 0 && homeAt + 1 < args.size())
        home = args[homeAt + 1].toStdString();
    // The window speaks the language of the locale, or the one given by --lang (cs, en).
    const int languageAt = args.indexOf("--lang");
    korvane::InstallWindowLanguage(languageAt >= 0 && languageAt + 1 < args.size() ? args[languageAt + 1] : QString());
    korvane::MainWindow window(home);
    window.show();
    return app.exec();
}
