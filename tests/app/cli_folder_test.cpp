// The tournament folder of an unattended run: damaged state files, a second run on the same
// folder, a disk that refuses a write and the leftovers of a crashed save.

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/small_disk.h"
#include "support/test_support.h"
#include "tournament/state_check.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::test {
namespace {

// "Hráč" in CP1250.
#define HRAC "Hr\xE1\xE8"

// Three deterministic brains before their first game; six games in all.
const std::string FreshState = "[General]\r\nPCnt=3\r\nGCnt=2\r\nGamesPlayed=0\r\nGameFinished=1\r\n"
                               "TournamentFinished=0\r\n[" HRAC " 1]\r\nName=pbrain-test-instant\r\n[" HRAC
                               " 2]\r\nName=pbrain-test-suggest\r\n[" HRAC " 3]\r\nName=pbrain-test-lf\r\n";

const std::vector<std::pair<std::string, std::string>> Damages {
    { "cut in half", FreshState.substr(0, FreshState.size() / 2) },
    { "empty", "" },
    { "junk", std::string("\x7f" "ELF\x02\x01\x01\0\0\xff\xfe\r\n[[[", 16) },
    { "PCnt=9999", "[General]\r\nPCnt=9999\r\nGCnt=2\r\nGamesPlayed=0\r\nTournamentFinished=0\r\n" },
};

std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Every counted field of every brain, as the state file holds it (think times vary by run).
std::map<std::string, std::string> Counters(const std::string& stateFile)
{
    IniFile state(stateFile);
    std::map<std::string, std::string> counters;
    if (!state.Load())
        return counters;
    for (int i = 1; i <= state.ReadInteger("General", "PCnt", 0); ++i) {
        const std::string section = "Hráč " + std::to_string(i);
        for (const std::string& key : state.ReadSection(section))
            if (key != "ThinkTime" && key != "MaxThink")
                counters[section + " " + key] = state.ReadString(section, key, "");
    }
    counters["finished"] = state.ReadString("General", "TournamentFinished", "");
    return counters;
}

class CliFolderTest : public ::testing::Test {
protected:
    std::string Folder() const { return home.file("T"); }
    std::string Main() const { return home.file("T/Brondel.trn"); }
    std::string Backup() const { return home.file("T/BrondelBck.trn"); }

    void WriteState(const std::string& path, const std::string& bytes)
    {
        EnsureDirectory(Folder());
        WriteFileAtomically(path, bytes);
    }

    CliResult Run(const QString& command)
    {
        return RunCli({ command, "--dir", "T", "--memory", "off", "--move-timeout", "20" }, home.path());
    }

    void ExpectBothFilesSoundAndEqual()
    {
        EXPECT_EQ(CheckStateFile(Main()), "");
        EXPECT_EQ(ReadBytes(Main()), ReadBytes(Backup()));
    }

    // A disk without room even for the stop's copy of the last state leaves the backup with an
    // earlier one.
    void ExpectBothFilesSound()
    {
        EXPECT_EQ(CheckStateFile(Main()), "");
        EXPECT_EQ(CheckStateFile(Backup()), "");
    }

    TempDir home;
};

TEST_F(CliFolderTest, ADamagedStateFileGivesWayToItsSoundBackup)
{
    for (const auto& [damage, bytes] : Damages) {
        SCOPED_TRACE(damage);
        std::filesystem::remove_all(Folder());
        WriteState(Backup(), FreshState);
        WriteState(Main(), bytes);
        const CliResult run = Run("continue");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("tournament finished: 6 games"), std::string::npos) << run.out;
        ExpectBothFilesSoundAndEqual();
        EXPECT_EQ(Counters(Main())["finished"], "1");
        const std::string log = ReadBytes(home.file("T/KorvaneMsg.log"));
        EXPECT_NE(log.find("Damaged tournament file " + Main()), std::string::npos) << log;
    }
}

TEST_F(CliFolderTest, WithBothStateFilesDamagedLoadAndContinueRefuseAndWriteNothing)
{
    for (const auto& [damage, bytes] : Damages) {
        SCOPED_TRACE(damage);
        std::filesystem::remove_all(Folder());
        WriteState(Main(), bytes);
        WriteState(Backup(), Damages[0].second);
        const std::set<std::string> before = FolderNames(Folder());
        for (const char* command : { "load", "continue" }) {
            const CliResult run = Run(command);
            EXPECT_EQ(run.exitCode, 2) << command << "\n" << run.err;
            EXPECT_NE(run.err.find("korvane-cli: Damaged tournament file " + Main()), std::string::npos) << run.err;
            if (!bytes.empty()) {
                EXPECT_NE(run.err.find(", line "), std::string::npos) << run.err;
            }
        }
        EXPECT_EQ(ReadBytes(Main()), bytes);
        EXPECT_EQ(ReadBytes(Backup()), Damages[0].second);
        EXPECT_EQ(FolderNames(Folder()), before);
    }
}

TEST_F(CliFolderTest, ASecondRunOnTheSameFolderIsRefusedWhileTheFirstGoesOn)
{
    std::string slowState = FreshState;
    slowState.replace(slowState.find("pbrain-test-instant"), 19, "pbrain-test-slow");
    WriteState(Main(), slowState);
    WriteState(Backup(), slowState);
    QProcess first;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
    // Slow enough moves that the first run is still playing when the second one comes.
    environment.insert("KORVANE_TEST_DELAY_MS", "100");
    first.setProcessEnvironment(environment);
    first.setStandardInputFile(QProcess::nullDevice());
    first.start(QString::fromStdString(BinDir() + "/korvane-cli"),
        { "continue", "--home", QString::fromStdString(home.path()), "--dir", "T", "--memory", "off", "--move-timeout",
            "20" });
    ASSERT_TRUE(first.waitForStarted());
    const std::string pid = std::to_string(first.processId());
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(home.file("T/Korvane.lock")).rfind(pid + "\n", 0) == 0; }, 60000));

    const CliResult second = Run("continue");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("korvane-cli: the tournament folder " + Folder() + " is in use by another run (process "
                  + pid + ")"),
        std::string::npos)
        << second.err;
    EXPECT_EQ(first.state(), QProcess::Running) << "the first run goes on";

    ASSERT_TRUE(first.waitForFinished(180000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_NE(first.readAllStandardOutput().toStdString().find("tournament finished: 6 games"), std::string::npos);
    ExpectBothFilesSoundAndEqual();
    // Once the first run has ended the folder is free again.
    EXPECT_EQ(Run("continue").exitCode, 0);
}

// A process id that was in use a moment ago and is free now.
pid_t DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(CliFolderTest, TemporaryFilesOfACrashedSaveAreClearedAtTheNextStart)
{
    WriteState(Main(), FreshState);
    WriteState(Backup(), FreshState);
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getpid());
    const std::vector<std::string> stale { "Brondel.trn.tmp-" + dead + "-1", "0102pbpb01.rec.tmp-" + dead + "-17" };
    const std::vector<std::string> kept { "Brondel.trn.tmp-" + alive + "-3", "notes.tmp-x-1", "Brondel.trn.tmp-" + dead,
        "plain.txt" };
    for (const std::string& name : stale)
        WriteFileAtomically(home.file("T/" + name), "half a state");
    for (const std::string& name : kept)
        WriteFileAtomically(home.file("T/" + name), "not ours to remove");
    std::filesystem::create_directory(home.file("T/folder.tmp-" + dead + "-2"));
    WriteFileAtomically(home.file("Brondel.cfg.tmp-" + dead + "-4"), "half the settings");

    const CliResult run = Run("continue");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& name : stale)
        EXPECT_FALSE(FileExists(home.file("T/" + name))) << name;
    EXPECT_FALSE(FileExists(home.file("Brondel.cfg.tmp-" + dead + "-4")));
    for (const std::string& name : kept)
        EXPECT_TRUE(FileExists(home.file("T/" + name))) << name;
    EXPECT_TRUE(DirectoryExists(home.file("T/folder.tmp-" + dead + "-2")));
}

// A disk that takes no more: every file is limited to 1 KiB (RLIMIT_FSIZE, with SIGXFSZ ignored
// so that a write past it fails with EFBIG as on a full disk). Root is not exempt from it.
CliResult RunWithFileSizeLimit(const std::string& home, QStringList args)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    args.prepend(QString::fromStdString(BinDir() + "/korvane-cli"));
    args.prepend("ulimit -f 2; trap '' XFSZ; exec \"$0\" \"$@\"");
    args.prepend("-c");
    args << "--home" << QString::fromStdString(home);
    process.start("/bin/sh", args);
    CliResult run;
    // Well short of the minute a stalled run would wait before it gave up.
    if (!process.waitForFinished(45000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST_F(CliFolderTest, AFailedWriteNamesFileAndReasonStopsAtOnceAndLosesNothing)
{
    const QStringList tournament { "tournament", "--brains", "pbrain-test-instant,pbrain-test-suggest,pbrain-test-lf,pbrain-test-crlf",
        "--games", "2", "--memory", "off", "--move-timeout", "20" };
    const CliResult reference = RunCli(tournament + QStringList { "--dir", "R" }, home.path());
    ASSERT_EQ(reference.exitCode, 0) << reference.err;

    const CliResult full = RunWithFileSizeLimit(home.path(), tournament + QStringList { "--dir", "T" });
    EXPECT_EQ(full.exitCode, 1) << full.err;
    // The first state file the failed save could not write: the backup when the save writes it
    // too, else the main file.
    const bool named = full.err.find("Unable to write to " + Backup() + " (File too large)") != std::string::npos
        || full.err.find("Unable to write to " + Main() + " (File too large)") != std::string::npos;
    EXPECT_TRUE(named) << full.err;
    EXPECT_EQ(full.out.find("tournament finished"), std::string::npos);
    ExpectBothFilesSoundAndEqual();
    EXPECT_EQ(Counters(Main())["finished"], "0");

    // Nothing played before the failure is lost or counted twice: continued on a disk with room,
    // the tournament ends as one that never met the full disk.
    const CliResult rest = Run("continue");
    EXPECT_EQ(rest.exitCode, 0) << rest.err;
    ExpectBothFilesSoundAndEqual();
    EXPECT_EQ(Counters(Main()), Counters(home.file("R/Brondel.trn")));
}

TEST_F(CliFolderTest, AFullDiskStopsTheRunSayingWhatToDoAndContinueLosesNothing)
{
    const QStringList tournament { "tournament", "--brains", "pbrain-test-instant,pbrain-test-suggest,pbrain-test-lf,pbrain-test-crlf",
        "--games", "2", "--memory", "off", "--move-timeout", "20" };
    const CliResult reference = RunCli(tournament + QStringList { "--dir", "R" }, home.path());
    ASSERT_EQ(reference.exitCode, 0) << reference.err;

    // Room for the settings and a few games' records, not for twelve.
    SmallDisk disk(Folder(), 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.problem();
    const CliResult full = RunCli(tournament + QStringList { "--dir", "T" }, home.path());
    EXPECT_EQ(full.exitCode, 1) << full.err;
    EXPECT_NE(full.err.find("(No space left on device)"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("Free space on the disk"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("korvane-cli continue --dir T"), std::string::npos) << full.err;
    EXPECT_EQ(full.out.find("tournament finished"), std::string::npos);
    ExpectBothFilesSound();
    EXPECT_EQ(Counters(Main())["finished"], "0");

    ASSERT_TRUE(disk.Resize(8192));
    const CliResult rest = Run("continue");
    EXPECT_EQ(rest.exitCode, 0) << rest.err;
    ExpectBothFilesSoundAndEqual();
    EXPECT_EQ(Counters(Main()), Counters(home.file("R/Brondel.trn")));
}

} // namespace
} // namespace korvane::test
