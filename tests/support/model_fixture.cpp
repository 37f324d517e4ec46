#include "support/model_fixture.h"

#include "platform/text_file.h"

#include <cstdlib>
#include <filesystem>

namespace korvane::test {

std::string Plan(const std::string& moves) { return "pbrain-plan moves:" + moves; }

void ModelTest::SetUp()
{
    EnsureQtApp();
    PutBinDirOnPath();
    std::filesystem::create_symlink(BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
    invoker = std::make_unique<MainThreadInvoker>(&context);
    game = std::make_unique<Game>(*invoker, log);
    tournament = std::make_unique<Tournament>(*game);
    game->AddObserver(&recorder);
    tournament->AddObserver(&recorder);
    tournament->SetSettings(QuickSettings());
}

void ModelTest::TearDown()
{
    invoker->Shutdown();
    tournament.reset();
    game.reset();
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000)) << "a brain was left running";
}

TournamentSettings ModelTest::QuickSettings(const std::vector<std::string>& brains, int gamesPerPair)
{
    TournamentSettings s;
    s.brains = brains;
    s.gamesPerPair = gamesPerPair;
    s.homeDir = home.path();
    s.folderName = "Test";
    s.game.homeDir = home.path();
    s.game.moveLimitS = 5;
    s.game.toleranceMs = 500;
    return s;
}

bool ModelTest::PlayGame(const GameStart& start, int timeoutMs)
{
    const std::size_t before = recorder.outcomes.size();
    game->StartGame(start);
    return WaitUntil([&] { return recorder.outcomes.size() > before; }, timeoutMs);
}

bool ModelTest::PlayTournament(const std::vector<std::string>& brains, int games, int timeoutMs)
{
    tournament->SetSettings(QuickSettings(brains, games));
    tournament->StartTournament();
    return WaitUntil([&] { return tournament->TournamentFinished; }, timeoutMs);
}

std::vector<std::string> ModelTest::TournamentFileLines(const std::string& name)
{
    std::vector<std::string> lines;
    ReadTextLines(home.file("Test/" + name), lines);
    return lines;
}

} // namespace korvane::test
