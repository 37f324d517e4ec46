#include "support/game_fixture.h"

#include "support/model_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace korvane::test {

void GameTest::SetUp()
{
    PutBinDirOnPath();
    ControllerTest::SetUp();
    std::filesystem::create_symlink(BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
    ASSERT_TRUE(WaitUntil([&] { return !form->controls.limitsOnTimer.enabled(); }, 2000));
    auto& c = form->controls;
    c.se_TimeOut.setValue(5);
    c.seToler.setValue(500);
    c.chbxErrBitmap.setChecked(false);
    form->game().AddObserver(&ended);
}

void GameTest::TearDown()
{
    form->game().RemoveObserver(&ended);
    form.reset();
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000)) << "a brain was left running";
}

bool GameTest::PlayTournament(const std::vector<std::string>& brains, int games, int timeoutMs)
{
    auto& c = form->controls;
    c.mmTournament.setLines(brains);
    c.seGamesCount.setValue(games);
    c.bbTournament.click();
    return WaitUntil([&] { return form->tournament().TournamentFinished; }, timeoutMs);
}

} // namespace korvane::test
