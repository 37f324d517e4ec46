#include "tournament/tournament.h"
#include "core/board.h"
#include "core/evaluator.h"
#include "game/game_record.h"
#include "platform/codepage.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <algorithm>
#include <optional>

namespace korvane {

void Tournament::tellOnce(const std::string& text)
{
    queueLog(text);
    notify([&](TournamentObserver& o) { o.onNotice(text); });
}

std::string Tournament::bookLeagueProblem() const
{
    const League& league = m_settings.game.league;
    // A client of the link learns nothing: the books are its server's.
    if (!m_settings.bookMode || !m_settings.server || league.IsClassic())
        return {};
    return "Book mode learns only 20 x 20 freestyle games: an opening book keeps no board size or rule, so the "
        "games of a " + LeagueText(league) + " tournament would be mixed into its 20 x 20 freestyle openings. "
        "Play this tournament without the book's code word (the record name, edRecFileName in Brondel.cfg), "
        "or play 20 x 20 freestyle.";
}

void Tournament::openBooks()
{
    // The books belong to the list's first line as typed, before any shuffle.
    const auto& brains = m_settings.brains;
    m_books.reset();
    if (brains.empty() || IsBlankListLine(brains.front()))
        return;
    m_books = std::make_unique<OpeningBooks>(m_settings.homeDir, brains.front());
    if (const std::string problem = bookLeagueProblem(); !problem.empty()) {
        tellOnce(problem + " This tournament goes on, and none of its games is learnt.");
        return;
    }
    // The books' folder is made when the tournament learns: without it no game could be saved.
    if (m_settings.bookMode && !EnsureDirectory(m_books->Folder()))
        tellOnce("Cannot make the books' folder \"" + m_books->Folder() + "\"; no game will be learnt"
            + (FileExists(m_books->Folder()) ? ": a file of that name is in the home folder (the brain itself?); move "
                                                "the brain into a folder of its own to keep its books"
                                              : ""));
    // A book set aside is told to the operator at START, not in the message log alone.
    for (const std::string& problem : m_books->Load())
        tellOnce(problem);
}

void Tournament::learnGame(const GameOutcome& outcome)
{
    const bool decided
        = outcome.kind == GameOutcome::Kind::Five || outcome.kind == GameOutcome::Kind::Tie;
    // Only the owner's games as side 1 are learnt; its name is checked, as a shuffled roster or
    // a match outside the tournament may put another brain first. A replay learnt its games when
    // they were played.
    // The books have one writer: the organiser that deals the pairs. Its clients' games reach
    // the books through their records when their results are merged.
    if (!m_settings.bookMode || !m_books || !decided || m_replay || !m_settings.server
        || !m_tournamentLeague.IsClassic() || pairName(1) != m_books->Owner())
        return;
    const int playedBefore = TournamentMode ? GamesDone() : GamesPlayed;
    const LearnReport report = m_books->AddGameToBook(
        m_game.Record().Lines(), StartSide == 1, outcome.mover == 1, playedBefore, m_settings.book);
    notify([&](TournamentObserver& o) { o.onBooksLearnt(report); });
}

} // namespace korvane

namespace korvane {

namespace {

// A game as its record tells it: moves alternate from the starter on.
struct RecordedGame {
    std::vector<std::string> lines;
    int moves = 0;
    bool decided = false; // ended by a five, or on a full board
};

std::optional<RecordedGame> ParseRecordedGame(std::vector<std::string> lines, int boardSize)
{
    RecordedGame game;
    game.lines = std::move(lines);
    Board board {};
    board.size = boardSize;
    bool five = false;
    for (std::size_t i = 2; i < game.lines.size(); ++i) {
        std::int8_t x = -1, y = -1;
        std::int32_t t = 0;
        try {
            if (!ParseMoveLine(game.lines[i], x, y, t))
                break;
        } catch (const std::exception&) {
            break;
        }
        if (!board.OnBoard(x, y) || board[x][y].Mark != 0)
            return std::nullopt;
        const StoneMark mark = StoneMark(game.moves % 2 + 1);
        try {
            five = EvaluateCell(board, x, y, mark, nullptr);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        board[x][y].Mark = mark;
        ++game.moves;
        if (five)
            break;
    }
    game.decided = five || game.moves == board.CellCount();
    return game;
}

std::optional<RecordedGame> ReadRecordedGame(const std::string& path, int boardSize)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines))
        return std::nullopt;
    return ParseRecordedGame(std::move(lines), boardSize);
}

// A game of a merged match: from the records that came home with its result, or else from those
// a client of this machine wrote into its own folder.
std::optional<RecordedGame> MergedGame(const std::string& name, const Tournament::NamedFiles& files,
    const std::vector<std::string>& clientFolders, int boardSize)
{
    const auto sent = std::find_if(files.begin(), files.end(), [&](const auto& file) { return file.first == name; });
    if (sent != files.end())
        return ParseRecordedGame(SplitLines(Cp1250ToUtf8(sent->second)), boardSize);
    for (const std::string& folder : clientFolders)
        if (std::optional<RecordedGame> game = ReadRecordedGame(JoinPath(folder, name), boardSize))
            return game;
    return std::nullopt;
}

} // namespace

void Tournament::learnMergedPair(int i, int j, const NamedFiles& files, int firstGame, int lastGame)
{
    if (!m_settings.bookMode || !m_books || !m_settings.server || !m_tournamentLeague.IsClassic()
        || Roster[i]->Name != m_books->Owner())
        return;
    for (int g = firstGame; g <= lastGame; ++g) {
        const std::string name = RecordFileName(i, j, Roster[i]->Name, Roster[j]->Name, g);
        const std::optional<RecordedGame> game
            = MergedGame(name, files, m_peerRecordFolders, m_settings.game.league.boardSize);
        if (!game || !game->decided)
            continue;
        // The owner sits first and starts the odd games of a match.
        const bool ownerStarted = g % 2 == 1;
        const bool ownerMovedLast = (game->moves % 2 == 1) == ownerStarted;
        const LearnReport report
            = m_books->AddGameToBook(game->lines, ownerStarted, ownerMovedLast, GamesDone(), m_settings.book);
        notify([&](TournamentObserver& o) { o.onBooksLearnt(report); });
    }
}

} // namespace korvane
