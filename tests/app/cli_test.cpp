#include "support/test_support.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs korvane-cli with no terminal: standard input closed, output captured, no display.
CliRun RunCli(const QStringList& args)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(BinDir() + "/korvane-cli"), args);
    CliRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(CliTest, HelpWorksWithoutDisplayOrTerminal)
{
    CliRun run = RunCli({ "--help" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("usage: korvane-cli"), std::string::npos);
    EXPECT_NE(run.out.find("--home"), std::string::npos);
}

TEST(CliTest, PlainStartUpRunsAndLeavesSettingsFilesAlone)
{
    TempDir home;
    CliRun run = RunCli({ "--home", QString::fromStdString(home.path()) });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(home.file("Brondel.cfg")));
    EXPECT_FALSE(std::filesystem::exists(home.file("List.cfg")));
}

TEST(CliTest, WrongInputExitsWithStatusTwo)
{
    for (const QStringList& args : { QStringList { "--bogus" }, QStringList { "--home" },
             QStringList { "--home", "/nonexistent/korvane" }, QStringList { "frobnicate" } }) {
        CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find("korvane-cli: "), std::string::npos);
    }
}

} // namespace
} // namespace korvane::test
