#pragma once

// A tournament model whose every game is known before it is played: "the cup", a round robin of
// three plan brains, three games a pair. Alfa and Beta each lay five stones in their own row, so
// the side that starts a game between them wins it; Gama answers its second move on its own
// first stone and loses every game by an error. A listener remembers each game as it was played.

#include "support/model_fixture.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvane::test {

// One game as the tournament played it.
struct PlayedGame {
    int first = 0; // roster index of side 1
    int second = 0; // roster index of side 2
    int gameInMatch = 0; // games of the match finished before this one
    std::vector<PlacedStone> stones;
    GameOutcome outcome;

    int StartingSide() const { return stones.empty() ? 0 : stones.front().side; }
};

// Follows the games, the roster and the progress a tournament reports. Main thread.
struct GameLog : GameObserver, TournamentObserver {
    void Attach(Game& game, Tournament& tournament);

    void onGameStarted(const PlayerSlot&, const PlayerSlot&) override;
    void onStonePlaced(const PlacedStone& stone) override;
    void onGameEnded(const GameOutcome& outcome) override;
    void onRosterChanged(const std::vector<std::string>& names) override { roster = names; }
    void onGamesCountLoaded(int count) override { loadedGamesCount = count; }
    void onPairStarted(const std::string& first, const std::string& second) override;
    void onGameFinished(const GameOutcome&, int played, int total) override;
    void onMatchFinished(int, int) override;
    void onTournamentLoaded(bool finished) override { loadedFinished = finished; }
    void onStopped() override { ++stops; }

    const Tournament* tournament = nullptr;
    PlayedGame current;
    std::vector<PlayedGame> games;
    int gameStarts = 0;
    std::vector<std::string> roster;
    std::vector<std::pair<std::string, std::string>> pairs;
    int loadedGamesCount = -1;
    std::optional<bool> loadedFinished;
    int lastPlayed = 0;
    int lastTotal = 0;
    int stops = 0;
    // Hooks a test may set; they run inside the report.
    std::function<void()> gameStarted;
    std::function<void(const PlacedStone&)> stonePlaced;
    std::function<void(const PlayedGame&)> gameEnded;
    std::function<void(int played)> gameFinished;
    std::function<void()> matchFinished;
};

class CupTest : public ModelTest {
protected:
    void SetUp() override;

    static const std::string Alfa;
    static const std::string Beta;
    static const std::string Gama;
    static std::vector<std::string> CupBrains() { return { Alfa, Beta, Gama }; }
    // Cup settings: three games a pair in the folder "Test".
    TournamentSettings CupSettings() { return QuickSettings(CupBrains(), 3); }
    // Starts the tournament and waits for its end; true when it finished in time.
    bool PlayToEnd(const TournamentSettings& settings);
    // Waits until the running tournament has finished.
    bool WaitForEnd(int timeoutMs = 30000);
    // A new organiser, as after a crash or a restart: fresh models, the same home folder.
    void RestartOrganiser();

    // What a finished tournament leaves that does not depend on the clock: the cross cells with
    // the "Sum" and "Errors+TO" rows, the ranking, and every counter the state file keeps.
    std::vector<std::string> Standing() const;
    // Every file of the tournament folder "Test" by name, with its bytes.
    std::map<std::string, std::string> FolderFiles(const std::string& folder = "Test") const;
    // Lines of a file of a tournament folder.
    std::vector<std::string> FileLines(const std::string& folder, const std::string& name) const;
    std::string StatePath(const std::string& folder = "Test") const
    {
        return home.file(folder + "/Brondel.trn");
    }

    GameLog plays;
};

} // namespace korvane::test
