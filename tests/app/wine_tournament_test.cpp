// A tournament of Windows and native brains through real wine, from a prefix made for it: every
// game is decided on the board, none by what wine prints, and no process of a brain is left.
#include "platform/command_line.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Copies a built brain into the home folder, without its execute bit as Windows programs come.
void CopyWithoutExecuteBit(const std::string& name, const TempDir& home)
{
    fs::copy_file(BinDir() + "/" + name, home.file(name));
    fs::permissions(home.file(name), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WineTournamentTest, WindowsAndNativeBrainsPlayToTheirEndAndLeaveNothing)
{
    if (ResolveExecutable("wine", {}).empty() || !fs::exists(BinDir() + "/pbrain-win.exe")
        || !fs::exists(BinDir() + "/filewin.exe"))
        GTEST_SKIP() << "wine or the Windows test brains are not installed";
    TempDir home;
    TempDir prefix;
    ScopedEnv winePrefix("WINEPREFIX", prefix.file("wine"));
    CopyWithoutExecuteBit("pbrain-win.exe", home);
    CopyWithoutExecuteBit("filewin.exe", home);
    const CliResult run = RunCli({ "tournament", "--brains", "pbrain-win.exe,filewin.exe,pbrain-test-instant,korvane-filebrain",
                                     "--games", "1", "--move-timeout", "20", "--dir", "T" },
        home.path(), 400000);

    // Wine's server outlives the run by design; it is stopped here, after the count of the
    // brains' processes.
    const int left = ProcessesIn(home.path());
    QProcess::execute("wineserver", { "-k" });

    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(LastLine(run.out), "tournament finished: 6 games");
    std::istringstream lines(run.out);
    int decided = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[", 0) != 0)
            continue;
        ++decided;
        EXPECT_TRUE(line.find("(five)") != std::string::npos || line.find("(tie)") != std::string::npos) << line;
    }
    EXPECT_EQ(decided, 6) << run.out;
    EXPECT_EQ(left, 0) << "processes of the brains are left in the home folder";
    // The Windows file brain wrote its answers to "tah.dat", which wine took for the organiser's
    // "Tah.dat": without reading that, none of its games would have reached a five.
    EXPECT_TRUE(fs::exists(home.file("T/0203fipb01.rec")));
}

} // namespace
} // namespace korvane::test
