#include "net/reported_games.h"

#include "platform/clock.h"

#include <map>

namespace korvane {

namespace {

// "lost: " and the reason, as the game writes it into the dialogue of a game lost by a fault;
// the last one counts.
std::string LossReasonOf(const std::string& dialogue)
{
    const std::string mark = " = lost: ";
    const std::size_t at = dialogue.rfind(mark);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + mark.size();
    const std::size_t end = dialogue.find('\n', from);
    return dialogue.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool SaysTimeout(const std::string& reason) { return reason.find("no answer within") != std::string::npos; }

// A fault is an error or a time-out: the brain's counts say which when it had faults of one
// kind only, its reason otherwise.
GameOutcome::Kind FaultKind(const PlayerStats& loser, const std::string& reason)
{
    if (loser.TOCOunt == 0)
        return GameOutcome::Kind::Error;
    if (loser.ErrCount == 0)
        return GameOutcome::Kind::Timeout;
    return SaysTimeout(reason) ? GameOutcome::Kind::Timeout : GameOutcome::Kind::Error;
}

GameOutcome OutcomeOf(const RecordedGame& recorded, int startingSide, int cellCount)
{
    GameOutcome o;
    o.winner = recorded.winner;
    // A tie called early counts the board full, as the game does.
    o.moves = recorded.tieDeclared ? cellCount : recorded.moves;
    if (recorded.fault) {
        o.kind = GameOutcome::Kind::Error;
        o.mover = 3 - recorded.winner;
    } else {
        o.kind = recorded.winner ? GameOutcome::Kind::Five : GameOutcome::Kind::Tie;
        // The side of the last stone: the starting side placed the odd ones.
        o.mover = recorded.moves % 2 == 1 ? startingSide : 3 - startingSide;
    }
    for (int side = 1; side <= 2; ++side) {
        o.sides[side].moves = recorded.stones[side];
        o.sides[side].thinkTime = double(recorded.thinkMs[side]) / MsPerDay;
        o.totalThinkTime += o.sides[side].thinkTime;
    }
    return o;
}

} // namespace

std::vector<ReportedGame> ReportedGames(const MatchReport& report, const std::string& first, const std::string& second,
    const GameJudging& judging, int firstGame)
{
    const PairResult& r = report.result;
    const std::map<std::string, const std::string*> files = FilesByName(report);
    const std::vector<std::string> names
        = MatchRecordNames(r.firstBrainIndex, r.secondBrainIndex, first, second, r.first.GamesCount, firstGame);
    const int cellCount = judging.league.boardSize * judging.league.boardSize;
    std::vector<ReportedGame> games;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto record = files.find(names[k]);
        if (record == files.end())
            return {};
        const int game = firstGame + int(k);
        const int startingSide = game % 2 == 1 ? 1 : 2;
        std::string problem;
        const std::optional<RecordedGame> recorded = ReplayRecordBytes(*record->second, judging, startingSide, problem);
        if (!recorded)
            return {};
        ReportedGame merged { game, OutcomeOf(*recorded, startingSide, cellCount), recorded->placed };
        if (recorded->fault) {
            const auto dialogue = files.find(names[k] + DialogueSuffix);
            GameOutcome& o = merged.outcome;
            o.lossReason = dialogue == files.end() ? std::string() : LossReasonOf(*dialogue->second);
            o.kind = FaultKind(o.mover == 1 ? r.first : r.second, o.lossReason);
        }
        games.push_back(std::move(merged));
    }
    return games;
}

} // namespace korvane
