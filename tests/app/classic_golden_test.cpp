// A 20 x 20 freestyle tournament says, writes and saves what it did before boards could change
// size or rule: its dialogue with a brain, its records, its state file and the file of its rules
// are compared byte for byte with files an earlier organiser wrote, with the measured think times
// masked.
//
// To write the golden files from another build, run this test with KORVANE_GOLDEN_CAPTURE_BIN
// set to that build's folder of programs (its korvane-cli and fixtures).

#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace korvane::test {
namespace {

    const std::string GoldenDir = std::string(KORVANE_LEAGUE_GOLDEN_DIR) + "/classic";

    // Everything that measures time, and the temporary home folder, as fixed marks; line by line.
    std::string Normalised(const std::string& text, const std::string& home)
    {
        static const std::regex timeLeft("INFO time_left [0-9]+");
        static const std::regex recordTime("^([0-9]+,[0-9]+),[0-9]+(\r?)$");
        static const std::regex thinkTimes("^(ThinkTime|MaxThink)=[^\\r]*");
        std::string result;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            const std::string mark = "<HOME>";
            for (std::size_t at = line.find(home); at != std::string::npos; at = line.find(home, at + mark.size()))
                line.replace(at, home.size(), mark);
            line = std::regex_replace(line, timeLeft, "INFO time_left <ms>");
            line = std::regex_replace(line, recordTime, "$1,<ms>$2");
            line = std::regex_replace(line, thinkTimes, "$1=<days>");
            result += line + (end < text.size() ? "\n" : "");
            start = end + 1;
        }
        return result;
    }

    // The scripted brain (side 1 of the roster) plays a column from the corner and wins each
    // game; the plan brain plays far away.
    std::vector<std::pair<std::string, std::string>> PlayClassicTournament(const TempDir& home, const std::string& bin)
    {
        namespace fs = std::filesystem;
        fs::create_symlink(bin + "/fixture-scripted_brain", home.file("pbrain-scripted"));
        fs::create_symlink(bin + "/fixture-pbrain_plan", home.file("pbrain-plan"));
        std::ofstream(home.file("script.txt"), std::ios::binary)
            << "OK\\r\\n\n0,0\\r\\n\n0,1\\r\\n\n0,2\\r\\n\n0,3\\r\\n\n0,4\\r\\n\n";
        std::ofstream(home.file("List.cfg"), std::ios::binary)
            << "pbrain-scripted\r\npbrain-plan moves:19,19;19,17;19,15;19,13;19,11;19,9\r\n";
        const CliResult run = RunCli({ "tournament", "--games", "2", "--dir", "Golden" }, home.path(), 120000, bin);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> records;
        for (const auto& entry : fs::directory_iterator(home.file("Golden")))
            if (entry.path().extension() == ".rec")
                records.push_back(entry.path().filename().string());
        std::sort(records.begin(), records.end());
        EXPECT_EQ(records.size(), 2u);
        for (const std::string& name : records)
            files.emplace_back(name, ReadBytes(home.file("Golden/" + name)));
        files.emplace_back("Brondel.trn", ReadBytes(home.file("Golden/Brondel.trn")));
        files.emplace_back("Rules.cfg", ReadBytes(home.file("Golden/Rules.cfg")));
        files.emplace_back("received.txt", ReadBytes(home.file("received.txt")));
        for (auto& [name, bytes] : files)
            bytes = Normalised(bytes, home.path());
        return files;
    }

    TEST(ClassicLeagueGolden, TwentyFreestyleTournamentSaysAndWritesTheSameBytes)
    {
        const char* captureBin = std::getenv("KORVANE_GOLDEN_CAPTURE_BIN");
        TempDir home;
        const auto files = PlayClassicTournament(home, captureBin ? captureBin : BinDir());
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name);
            if (captureBin) {
                std::ofstream(GoldenDir + "/" + name, std::ios::binary) << bytes;
                continue;
            }
            EXPECT_FALSE(bytes.empty());
            EXPECT_EQ(bytes, Normalised(ReadBytes(GoldenDir + "/" + name), "<HOME>"));
        }
    }

} // namespace
} // namespace korvane::test
