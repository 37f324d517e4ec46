#pragma once

// OpeningBooks are the two books of the book owner (the first brain of the brain list): Book1
// for the games it starts, Book2 for those it plays second. They live in the home folder's
// folder named after the owner. They learn finished games of the owner, are pruned by hand or
// automatically every so many games, and are listed as lines for the openings panel. Main
// thread only.

#include "book/opening_book.h"

#include <string>
#include <vector>

namespace korvane {

// The automatic adjusting runs when the played-games count reaches one less than a multiple of
// these.
constexpr int AutoAdjustPeriod = 700;
constexpr int AutoAdjustLongPeriod = 4900;
constexpr int DefaultCleanLevel = 8;
// Typed into the record-file name box (any case), this word switches the book mode on.
constexpr const char* BookModeWord = "QUOTA";

struct BookSettings {
    bool autoAdjust = false;
    // Openings with fewer stones than this are pruned by Clean, Adjust and the automatic adjusting.
    int cleanLevel = DefaultCleanLevel;
};

// What learning one game did: the books' opening counts once it was learnt, and the positions
// of the two adjusting gauges.
struct LearnReport {
    int count1 = 0;
    int count2 = 0;
    int gamesIntoShortPeriod = 0;
    int gamesIntoLongPeriod = 0;
};

class OpeningBooks {
public:
    // Books named after the owner in the home folder; nothing is read yet.
    OpeningBooks(const std::string& homeDir, const std::string& owner);

    // Loads both books; the texts of the files that were damaged (and set aside, unless only
    // looked at).
    std::vector<std::string> Load(bool setAsideDamaged = true);
    // Whether either book's file is there (sound or not).
    bool AnyFileExists() const;
    // The folder of the books, named after the owner.
    std::string Folder() const;

    // Learns a finished game from its record's lines (two names, then a move a line), up to
    // six positions before the owner's 2nd to 7th move; then runs AutoAdjust.
    LearnReport AddGameToBook(const std::vector<std::string>& recordLines, bool ownerStarted,
        bool ownerMovedLast, int playedGames, const BookSettings& settings);
    // The gauges' positions for the played-games count, adjusting both books when one is due.
    LearnReport AutoAdjust(int playedGames, const BookSettings& settings);
    // AdjustAll of each book with its own kind, each saved after.
    void AdjustBoth(int level);

    const std::string& Owner() const { return m_owner; }

    OpeningBook Book1;
    OpeningBook Book2;

private:
    bool learn(const std::vector<std::string>& lines, bool ownerStarted, bool ownerMovedLast);

    std::string m_owner;
};

// A book's file: the owner's folder in the home folder, the owner's name and the extension.
std::string BookFilePath(
    const std::string& homeDir, const std::string& owner, const char* extension);

// "%2d %2d:%2d [%2d,%2d]": stones, wins, losses, next move.
std::string BookListLine(const BookOpening& opening);
std::vector<std::string> BookListLines(const OpeningBook& book);
// "OB %d + %d": the openings of both books.
std::string BookCountsText(int count1, int count2);

} // namespace korvane
