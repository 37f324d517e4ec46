#include "cup_fixture.h"

#include "core/text_util.h"
#include "platform/text_file.h"

#include <filesystem>

namespace korvane::test {

void GameLog::Attach(Game& game, Tournament& t)
{
    tournament = &t;
    game.AddObserver(this);
    t.AddObserver(this);
}

void GameLog::onGameStarted(const PlayerSlot&, const PlayerSlot&)
{
    ++gameStarts;
    current = PlayedGame {};
    if (gameStarted)
        gameStarted();
}

void GameLog::onStonePlaced(const PlacedStone& stone)
{
    current.stones.push_back(stone);
    if (stonePlaced)
        stonePlaced(stone);
}

void GameLog::onGameEnded(const GameOutcome& outcome)
{
    // The tournament hears of the end after its listeners, so the pair is still the game's.
    current.first = tournament->firstBrainIndex;
    current.second = tournament->secondBrainIndex;
    current.gameInMatch = tournament->GamesPlayed;
    current.outcome = outcome;
    games.push_back(current);
    if (gameEnded)
        gameEnded(games.back());
}

void GameLog::onPairStarted(const std::string& first, const std::string& second)
{
    pairs.emplace_back(first, second);
}

void GameLog::onGameFinished(const GameOutcome&, int played, int total)
{
    lastPlayed = played;
    lastTotal = total;
    if (gameFinished)
        gameFinished(played);
}

void GameLog::onMatchFinished(int, int)
{
    if (matchFinished)
        matchFinished();
}

const std::string CupTest::Alfa = Plan("0,0;1,0;2,0;3,0;4,0");
const std::string CupTest::Beta = Plan("0,10;1,10;2,10;3,10;4,10");
const std::string CupTest::Gama = Plan("19,19;19,19");

void CupTest::SetUp()
{
    ModelTest::SetUp();
    plays.Attach(*game, *tournament);
}

bool CupTest::PlayToEnd(const TournamentSettings& settings)
{
    tournament->SetSettings(settings);
    tournament->StartTournament();
    return WaitForEnd();
}

bool CupTest::WaitForEnd(int timeoutMs)
{
    return WaitUntil([&] { return tournament->TournamentFinished; }, timeoutMs);
}

void CupTest::RestartOrganiser()
{
    tournament.reset();
    game.reset();
    game = std::make_unique<Game>(*invoker, log);
    tournament = std::make_unique<Tournament>(*game);
    game->AddObserver(&recorder);
    tournament->AddObserver(&recorder);
    tournament->SetSettings(QuickSettings());
    plays.Attach(*game, *tournament);
}

std::vector<std::string> CupTest::Standing() const
{
    std::vector<std::string> lines;
    const TableCells cross = tournament->CrossTableCells();
    const int n = int(tournament->Roster.size());
    for (int row = 0; row <= n + 2; ++row) {
        std::string line;
        for (const auto& column : cross)
            line += column.at(row) + " | ";
        lines.push_back(line);
    }
    const TableCells ranking = tournament->RankingTableCells();
    for (std::size_t row = 0; row < ranking.at(0).size(); ++row) {
        std::string line;
        for (const auto& column : ranking)
            line += column.at(row) + " | ";
        lines.push_back(line);
    }
    for (const auto& p : tournament->Roster)
        lines.push_back(StrFormat("%s: %d %d %d %d %d %d %d %d %d %d", p->Name.c_str(), p->WinStart,
            p->WinNotStart, p->WinStartSum, p->WinNotStartSum, p->Lose, p->LoseSum, p->Tie,
            p->MovesCount, p->ErrCount, p->TOCOunt));
    return lines;
}

std::vector<std::string> CupTest::FileLines(
    const std::string& folder, const std::string& name) const
{
    std::vector<std::string> lines;
    ReadTextLines(home.file(folder + "/" + name), lines);
    return lines;
}

std::map<std::string, std::string> CupTest::FolderFiles(const std::string& folder) const
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(home.file(folder)))
        files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    return files;
}

} // namespace korvane::test
