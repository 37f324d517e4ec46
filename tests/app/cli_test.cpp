/*
 * Runs the korvane-cli binary through RunCli and checks three things: its help text, a start in an
 * empty home folder, and status 2 with a prefixed message on bad arguments. Each test reads only
 * the exit code and the captured output, plus the files left in the home folder.
 */
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

TEST(CliTest, HelpWorksWithoutDisplayOrTerminal)
{
    // The three searched texts must all appear in the standard output of a single --help run,
    // which has to end with status 0.
    CliResult run = RunCli({ "--help" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("usage: korvane-cli"), std::string::npos);
    EXPECT_NE(run.out.find("--home"), std::string::npos);
    EXPECT_NE(run.out.find("run them with --memory 350"), std::string::npos) << "the limit competitions use";
}

TEST(CliTest, PlainStartUpRunsAndLeavesSettingsFilesAlone)
{
    TempDir home;
    // No command and no options apart from the home folder; the run must succeed without creating
    // either configuration file there.
    CliResult run = RunCli({}, home.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(home.file("Brondel.cfg")));
    EXPECT_FALSE(std::filesystem::exists(home.file("List.cfg")));
}

TEST(CliTest, WrongInputExitsWithStatusTwo)
{
    // The cases are an unknown option, --home without its value, a --home folder that does not
    // exist, and an unknown command. Each must end with status 2 and write a message starting with
    // the program name to standard error.
    for (const QStringList& args : { QStringList { "--bogus" }, QStringList { "--home" },
             QStringList { "--home", "/nonexistent/korvane" }, QStringList { "frobnicate" } }) {
        CliResult run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find("korvane-cli: "), std::string::npos);
    }
}

} // namespace
} // namespace korvane::test
