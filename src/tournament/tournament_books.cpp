#include "tournament/tournament.h"
#include "tournament/tournament_files.h"

namespace korvane {

void Tournament::openBooks()
{
    // The books belong to the list's first line as typed, before any shuffle.
    const auto& brains = m_settings.brains;
    m_books.reset();
    if (brains.empty() || IsBlankListLine(brains.front()))
        return;
    m_books = std::make_unique<OpeningBooks>(m_settings.homeDir, brains.front());
    for (const std::string& problem : m_books->Load())
        queueLog(problem);
}

void Tournament::learnGame(const GameOutcome& outcome)
{
    const bool decided
        = outcome.kind == GameOutcome::Kind::Five || outcome.kind == GameOutcome::Kind::Tie;
    // Only the owner's games as side 1 are learnt; its name is checked, as a shuffled roster or
    // a match outside the tournament may put another brain first. A replay learnt its games when
    // they were played.
    if (!m_settings.bookMode || !m_books || !decided || m_replay || pairName(1) != m_books->Owner())
        return;
    const int playedBefore = TournamentMode ? GamesDone() : GamesPlayed;
    const LearnReport report = m_books->AddGameToBook(
        m_game.Record().Lines(), StartSide == 1, outcome.mover == 1, playedBefore, m_settings.book);
    notify([&](TournamentObserver& o) { o.onBooksLearnt(report); });
}

} // namespace korvane
