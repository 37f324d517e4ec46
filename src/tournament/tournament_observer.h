#pragma once

// What a tournament reports while it runs. Every method has an empty default, so a listener
// takes only what it shows. Called on the main thread, in the order the events happen.

#include "book/opening_books.h"
#include "game/game_types.h"
#include "tournament/tournament_rules.h"

#include <string>
#include <vector>

namespace korvane {

class TournamentObserver {
public:
    virtual ~TournamentObserver() = default;

    // A failure of a tournament operation, with the operation's trace name.
    virtual void onReport(const std::string&) {}
    // The operator is to be told something (and, in the window, to confirm it).
    virtual void onNotice(const std::string&) {}
    // The brain list as the tournament now knows it (after blank lines were dropped, a shuffle
    // or a load).
    virtual void onRosterChanged(const std::vector<std::string>&) {}
    // A loaded tournament brought its own games count.
    virtual void onGamesCountLoaded(int) {}
    // A loaded tournament brought the rules it is played by (its limits and games count).
    virtual void onRulesLoaded(const TournamentRules&) {}
    // A loaded tournament brought its own board size and rule.
    virtual void onLeagueLoaded(const League&) {}
    // The results tables were made anew for a roster.
    virtual void onTablesReset() {}
    // A match begins: its two brains.
    virtual void onPairStarted(const std::string& /*first*/, const std::string& /*second*/) {}
    virtual void onStartSideChanged(int /*side*/) {}
    virtual void onOpeningChosen(int /*index*/) {}
    // A game of the match was finished and credited; played and total count the tournament's
    // games (the match's games outside a tournament).
    virtual void onGameFinished(const GameOutcome&, int /*played*/, int /*total*/) {}
    // The cross table, the start-side table and the ranking changed.
    virtual void onResultsChanged() {}
    virtual void onMatchFinished(int /*first*/, int /*second*/) {}
    // A game pair the link dealt (a client's) has been played.
    virtual void onGamePairFinished(int /*first*/, int /*second*/, int /*gamePair*/) {}
    // Another organiser's match of the tournament link was merged; played and total count the
    // tournament's games.
    virtual void onPairMerged(int /*first*/, int /*second*/, int /*played*/, int /*total*/) {}
    // The match outside a tournament has played all its games.
    virtual void onMatchEnded() {}
    virtual void onTournamentFinished() {}
    // A tournament was loaded from its folder (finished or not).
    virtual void onTournamentLoaded(bool /*finished*/) {}
    // The tournament was stopped by the operator.
    virtual void onStopped() {}
    // A file of the tournament could not be written (the text names it and the system's reason),
    // so the tournament has stopped; what was saved before is intact.
    virtual void onSaveFailed(const std::string& /*text*/) {}
    // The opening books learnt a finished game (book mode).
    virtual void onBooksLearnt(const LearnReport&) {}
};

} // namespace korvane
