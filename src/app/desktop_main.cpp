// korvane: the desktop organiser.

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    korvane::IgnoreSigpipe();
    korvane::HPSync();
    korvane::HPCalibrate();
    QApplication app(argc, argv);
    std::string home = korvane::CurrentDirectory();
    const QStringList args = app.arguments();
    int homeAt = args.indexOf("--home");
    if (homeAt >= 0 && homeAt + 1 < args.size())
        home = args[homeAt + 1].toStdString();
    korvane::MainWindow window(home);
    window.show();
    return app.exec();
}
