#include "support/game_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace korvane::test {

void PutBinDirOnPath()
{
    static bool done = false;
    if (done)
        return;
    const char* path = std::getenv("PATH");
    const std::string value = BinDir() + ":" + (path ? path : "/usr/bin:/bin");
    setenv("PATH", value.c_str(), 1);
    done = true;
}

void GameTest::SetUp()
{
    PutBinDirOnPath();
    ControllerTest::SetUp();
    std::filesystem::create_symlink(BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
    ASSERT_TRUE(WaitUntil([&] { return !form->controls.Timer1.enabled(); }, 2000));
    auto& c = form->controls;
    c.se_TimeOut.setValue(5);
    c.seToler.setValue(500);
    form->se_TimeOutChange();
    c.chbxErrBitmap.setChecked(false);
    form->gameEndedObservers.push_back([this](const GameOutcome& outcome) { outcomes.push_back(outcome); });
}

int ProcessesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", error);
        if (!error && cwd == folder)
            ++count;
    }
    return count;
}

void GameTest::TearDown()
{
    form.reset();
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000)) << "a brain was left running";
}

bool GameTest::PlayTournament(const std::vector<std::string>& brains, int games, int timeoutMs)
{
    auto& c = form->controls;
    c.mmTournament.setLines(brains);
    c.seGamesCount.setValue(games);
    c.bbTournament.click();
    return WaitUntil([&] { return form->TournamentFinished; }, timeoutMs);
}

} // namespace korvane::test
