#pragma once

// A game and a tournament without any form, in a fresh home folder that can run our brains:
// the built brains are on the PATH and "pbrain-plan" (a brain that follows a plan given on its
// command line) is in the home folder. Everything the models report is recorded.

#include "core/main_thread_invoker.h"
#include "core/message_log.h"
#include "game/game.h"
#include "support/test_support.h"
#include "tournament/tournament.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace korvane::test {

// Remembers what a game and a tournament reported.
struct ModelRecorder : GameObserver, TournamentObserver {
    void onReport(const std::string& text) override { reports.push_back(text); }
    void onNotice(const std::string& text) override { notices.push_back(text); }
    void onStonePlaced(const PlacedStone& stone) override { stones.push_back(stone); }
    void onMoveRejected(int, bool, const std::string& errorText) override { errors.push_back(errorText); }
    void onGameEnded(const GameOutcome& outcome) override { outcomes.push_back(outcome); }
    void onPausedAfterMove() override { ++pauses; }
    void onMatchEnded() override { matchEnded = true; }
    void onTournamentFinished() override { tournamentFinished = true; }

    std::vector<std::string> reports;
    std::vector<std::string> notices;
    std::vector<PlacedStone> stones;
    std::vector<std::string> errors;
    std::vector<GameOutcome> outcomes;
    int pauses = 0;
    bool matchEnded = false;
    bool tournamentFinished = false;
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Ends the models and checks that none of their brains is left running.
    void TearDown() override;

    // Settings for quick games of our brains in the home folder: 5 s a move, 0.5 s tolerance,
    // no game limit, tournament folder "Test".
    TournamentSettings QuickSettings(const std::vector<std::string>& brains = {}, int gamesPerPair = 1);
    // Plays one game outside a tournament; true when it ended in time.
    bool PlayGame(const GameStart& start, int timeoutMs = 30000);
    // Plays a round robin; true when it finished in time.
    bool PlayTournament(const std::vector<std::string>& brains, int games, int timeoutMs = 30000);
    // Lines of a file of the tournament folder "Test".
    std::vector<std::string> TournamentFileLines(const std::string& name);

    TempDir home;
    QObject context;
    MessageLog log;
    std::unique_ptr<MainThreadInvoker> invoker;
    std::unique_ptr<Game> game;
    std::unique_ptr<Tournament> tournament;
    ModelRecorder recorder;
};

// A plan brain that plays the given moves "x,y;x,y;…" in turn.
std::string Plan(const std::string& moves);

} // namespace korvane::test
