/*
 * Sets up a started controller that can play real games and drives a tournament through the form's
 * own controls, waiting on the tournament's finished flag.
 */
#include "support/game_fixture.h"

#include "support/model_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace korvane::test {

void GameTest::SetUp()
{
    PutBinDirOnPath();
    ControllerTest::SetUp();
    // The plan fixture becomes reachable in the home folder under the name pbrain-plan.
    std::filesystem::create_symlink(BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
    // The controls are set only after limitsOnTimer turns off; if it stays on past 2 s, SetUp
    // stops here.
    ASSERT_TRUE(WaitUntil([&] { return !form->controls.limitsOnTimer.enabled(); }, 2000));
    auto& c = form->controls;
    c.moveLimitEdit.setValue(5);
    c.toleranceEdit.setValue(500);
    c.errorPicturesBox.setChecked(false);
    form->game().AddObserver(&ended);
}

void GameTest::TearDown()
{
    // The observer is taken off while the game still exists, before form.reset() destroys it.
    form->game().RemoveObserver(&ended);
    form.reset();
    // Allows up to 3 s for the brains in the home folder to exit.
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000)) << "a brain was left running";
}

bool GameTest::PlayTournament(const std::vector<std::string>& brains, int games, int timeoutMs)
{
    auto& c = form->controls;
    c.brainListMemo.setLines(brains);
    c.gamesPerPairEdit.setValue(games);
    c.startTournamentButton.click();
    return WaitUntil([&] { return form->tournament().TournamentFinished; }, timeoutMs);
}

} // namespace korvane::test
