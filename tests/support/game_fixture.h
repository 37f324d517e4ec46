#pragma once

// A started controller whose home folder can run our brains: the built brains are on the PATH
// and "pbrain-plan" (a brain that follows a plan given on its command line) is in the home
// folder. Games are played through the real tournament start.

#include "support/controller_fixture.h"
#include "support/model_fixture.h"

#include <string>
#include <vector>

namespace korvane::test {

class GameTest : public ControllerTest {
protected:
    void SetUp() override;
    // Ends the organiser and checks that none of its brains is left running.
    void TearDown() override;

    // Plays a round robin of the given brains with games per pair; true when it finished in time.
    bool PlayTournament(const std::vector<std::string>& brains, int games, int timeoutMs = 30000);

    // The lines of the error file and of a record file of the tournament folder "Test".
    std::vector<std::string> ErrorFileLines() { return TournamentFileLines("Brondel.err"); }

    // Collects the outcome of every game the form's game played.
    struct EndRecorder : GameObserver {
        explicit EndRecorder(std::vector<GameOutcome>& outcomes) : outcomes(outcomes) {}
        void onGameEnded(const GameOutcome& outcome) override { outcomes.push_back(outcome); }
        std::vector<GameOutcome>& outcomes;
    };

    std::vector<GameOutcome> outcomes;
    EndRecorder ended { outcomes };
};

} // namespace korvane::test
