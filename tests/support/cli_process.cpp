/*
 * Runs the korvane-cli program as a child process with no display and closed standard input,
 * capturing its output and exit code, and picks apart that output: the last line of a text, or the
 * ranking block a tournament prints before it ends.
 */
#include "support/cli_process.h"

#include "support/test_support.h"

#include <QProcess>
#include <sstream>

namespace korvane::test {

CliResult RunCli(QStringList args, const std::string& home, int timeoutMs, const std::string& binDir)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the child has no display to reach, as on a server.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(name);
    // binDir goes first on PATH, so the built brains win over any others of the same name.
    environment.insert("PATH", QString::fromStdString(binDir) + ":" + environment.value("PATH"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!home.empty())
        args << "--home" << QString::fromStdString(home);
    process.start(QString::fromStdString(binDir + "/korvane-cli"), args);
    CliResult run;
    // On timeout the process is killed and reaped, and the result keeps exitCode -1 with empty out
    // and err.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash also gives -1, the same code as a timeout.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    // Trailing line ends go first, so "a\nb\n\n" gives "b"; a text with no line end comes back
    // whole.
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const auto at = trimmed.rfind('\n');
    return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
}

std::string FinalTables(const std::string& out)
{
    const auto from = out.find("ranking:");
    const auto to = out.find("tournament finished:");
    // Empty when either marker is missing or the first "tournament finished:" comes before the
    // first "ranking:".
    if (from == std::string::npos || to == std::string::npos || to < from)
        return {};
    std::istringstream lines(out.substr(from, to - from));
    std::string tables;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("time", 0) != 0)
            tables += line + "\n";
    return tables;
}

} // namespace korvane::test
