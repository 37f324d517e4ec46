#pragma once

// Games played on the game model alone: the tournament of ModelTest does not go on from a game's
// end, and every game is started with the fixture's quick settings as the test changed them.

#include "support/model_fixture.h"

#include <cstdlib>
#include <string>

namespace korvane::test {

class GameModelTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        game->onFinished = nullptr;
        settings = QuickSettings().game;
    }

    // Plays one game with the current settings; fails when it does not end in time.
    ::testing::AssertionResult Play(const GameStart& start, int timeoutMs = 30000)
    {
        game->SetSettings(settings);
        if (!PlayGame(start, timeoutMs))
            return ::testing::AssertionFailure() << "the game of " << start.firstBrain << " and "
                                                 << start.secondBrain << " did not end";
        return ::testing::AssertionSuccess();
    }
    // Starts a game with the current settings and returns at once.
    void Start(const GameStart& start)
    {
        game->SetSettings(settings);
        game->StartGame(start);
    }
    const GameOutcome& Outcome() const { return recorder.outcomes.back(); }

    GameSettings settings;
};

inline GameStart Between(const std::string& first, const std::string& second, int startingSide = 1)
{
    GameStart start;
    start.firstBrain = first;
    start.secondBrain = second;
    start.startingSide = startingSide;
    return start;
}

} // namespace korvane::test
