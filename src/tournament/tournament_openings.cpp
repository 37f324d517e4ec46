// A tournament's openings file: read and checked at the start, its openings saved in the
// tournament folder ("Openings.txt") with the order, the seed and the symmetries in the state
// file, so that a continued tournament gives every game the opening it would have had.

#include "tournament/tournament.h"

#include "core/opening_notation.h"
#include "core/text_util.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

namespace korvane {

namespace {

    constexpr const char* GeneralSection = "General";
    // This is the saved copy in the tournament folder, and a continued tournament reads its
    // openings from it, not from the path first given.
    constexpr const char* SavedOpeningsFile = "Openings.txt";
    // OrderKey also marks whether openings were saved at all: loadOpenings checks only this key
    // before it reads the others.
    constexpr const char* OrderKey = "OpeningsOrder";
    constexpr const char* SeedKey = "OpeningsSeed";
    constexpr const char* SymmetryKey = "OpeningsSymmetry";

} // namespace

// Both members are cleared first, so an empty path gives no openings and returns true. On a read
// error m_openingsFile keeps the error text, observers get that text as a notice, and the result
// is false.
bool Tournament::readOpeningsFile()
{
    m_openingsFile = OpeningsFile {};
    m_schedule = OpeningSchedule {};
    const OpeningsFileSettings& file = m_settings.openingsFile;
    if (file.path.empty())
        return true;
    m_openingsFile = ReadOpeningsFile(file.path, m_settings.game.league.boardSize, m_settings.game.league.rule);
    if (m_openingsFile.error.empty())
        return true;
    const std::string problem = m_openingsFile.error;
    notify([&](TournamentObserver& o) { o.onNotice(problem); });
    return false;
}

// Needs readOpeningsFile first. With no openings read, the schedule stays empty, so saveOpenings
// later writes nothing.
void Tournament::scheduleOpenings()
{
    m_schedule = m_openingsFile.openings.empty()
        ? OpeningSchedule {}
        : OpeningSchedule(m_openingsFile.openings, m_settings.openingsFile, m_settings.game.league.boardSize,
              int(Roster.size()), m_settings.gamesPerPair);
}

void Tournament::saveOpenings(IniFile& state)
{
    if (m_schedule.Empty())
        return;
    const OpeningsFileSettings& file = m_settings.openingsFile;
    state.WriteString(GeneralSection, OrderKey, file.random ? "random" : "sequential");
    state.WriteString(GeneralSection, SeedKey, std::to_string(file.seed));
    state.WriteBool(GeneralSection, SymmetryKey, file.symmetry);
    // The file's lines are written rather than the parsed openings, and loadOpenings reads them
    // back through ReadOpeningsFile.
    WriteTextLines(TournamentFilePath(SavedOpeningsFile), m_openingsFile.lines);
}

void Tournament::loadOpenings(const IniFile& state, const League& league, int rosterSize)
{
    m_openingsFile = OpeningsFile {};
    m_schedule = OpeningSchedule {};
    // Without the order key the openings settings are reset, so a state saved with no schedule
    // continues with no openings.
    if (!state.ValueExists(GeneralSection, OrderKey)) {
        m_settings.openingsFile = OpeningsFileSettings {};
        return;
    }
    OpeningsFileSettings file;
    file.path = TournamentFilePath(SavedOpeningsFile);
    file.random = state.ReadString(GeneralSection, OrderKey, "") == "random";
    file.seed = std::uint32_t(std::stoul(state.ReadString(GeneralSection, SeedKey, "0")));
    file.symmetry = state.ReadBool(GeneralSection, SymmetryKey, false);
    OpeningsFile openings = ReadOpeningsFile(file.path, league.boardSize, league.rule);
    // Unlike readOpeningsFile, which only sends a notice, a saved copy that cannot be read stops
    // the load with an exception.
    if (!openings.error.empty())
        throw std::runtime_error("The tournament's openings: " + openings.error);
    m_settings.openingsFile = file;
    // The brains hear every stone of the opening, as they did before the load.
    m_settings.game.tellPipeBrainsTheRecord = true;
    m_openingsFile = std::move(openings);
    // Games per pair come from the state's GCnt key here (10 when it is absent), not from
    // m_settings.
    m_schedule = OpeningSchedule(m_openingsFile.openings, file, league.boardSize, rosterSize,
        state.ReadInteger(GeneralSection, "GCnt", 10));
}

std::string Tournament::scheduledOpening()
{
    // The next game of the pair is GamesPlayed + 1. For example, a use whose opening index is 4 is
    // shown as "opening 5", and " symmetry N" is appended only when symmetries are on.
    const std::vector<Move> stones = m_schedule.StonesFor(firstBrainIndex, secondBrainIndex, GamesPlayed + 1);
    const int use = m_schedule.UseOf(firstBrainIndex, secondBrainIndex, GamesPlayed + 1);
    m_openingText = StrFormat("opening %d", m_schedule.OpeningIndexOf(use) + 1);
    if (m_settings.openingsFile.symmetry)
        m_openingText += StrFormat(" symmetry %d", m_schedule.SymmetryOf(use));
    return BracketOpening(stones);
}

} // namespace korvane
