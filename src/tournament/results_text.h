#pragma once

// The texts and numbers of the results tables: points, cross cells, summary rows,
// think times, the ranking order and the ranking hint. Pure functions of the records, so the
// tables, the state file, the HTML page and the headless report all spell them the same way; any
// thread may call them.

#include "tournament/tournament_player.h"

#include <string>

namespace korvane {

// Three per match won, one per match drawn.
int GetPoints(const TournamentPlayer& player);
// Points of a match score seen from the side with `a` game wins.
int MatchPoints(int a, int b);

// A cross-table cell: "02 01 03" (my wins, their wins, my match points).
std::string CrossCellText(int myWins, int theirWins);
// A cell of the start-side table: "01+02 03" (wins as starter, wins as second, drawn games).
std::string StartSideCellText(int p1Win, int p2Win, int drawnGames);
// A score panel of the current match: "3(2+1)".
std::string ScorePanelText(int p1Win, int p2Win);

// The six summary rows of a brain's column, top to bottom.
std::string GetSumStr(const TournamentPlayer& player);
std::string ErrorsCellText(const TournamentPlayer& player);
std::string MovesCellText(const TournamentPlayer& player);
std::string GetThinkTimeStr(const TournamentPlayer& player);
std::string GetAvgThinkTimeStr(const TournamentPlayer& player);
std::string GetMaxThinkTimeStr(const TournamentPlayer& player);

// Labels of the summary rows in column 0 of the cross table.
inline constexpr const char* SummaryRowLabels[6]
    = { "Sum", "Errors+TO", "Tahy", "time", "time/move", "time-max" };

// Negative when p ranks before q: more points, then a better game balance, then fewer moves.
int CompareResults(const TournamentPlayer& p, const TournamentPlayer& q);

// "Skóre" column of the ranking grid: games won and lost.
std::string RankingScoreText(const TournamentPlayer& player);
// Games won per game lost: "2.5", "+Infinity" or "Undefined".
std::string WinLoseRatioText(const TournamentPlayer& player);
// The tooltip of a ranking row, its lines ended by a carriage return.
std::string RankingHintText(const TournamentPlayer& player);

} // namespace korvane
