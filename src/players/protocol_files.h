#pragma once

// The files of the file protocol: the texts the organiser writes before every move, the writer
// that puts them in place, the brain's command line and the reading of its answer. Pure
// functions, safe from any thread; the writers run on the main thread.

#include "core/board.h"
#include "platform/text_file.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Written by the organiser before every move.
inline constexpr const char* BoardFileName = "Plocha.dat";
inline constexpr const char* TimeoutsFileName = "TimeOuts.dat";
inline constexpr const char* SideFileName = "Tah.dat";
// Written by the brain. Where file brains come from, "tah.dat" and the organiser's "Tah.dat" are
// one file, and a Windows brain run through wine replaces "Tah.dat" itself; a native brain makes
// a file of its own. The answer is read from whichever spelling the brain used.
inline constexpr const char* AnswerFileName = "tah.dat";
// Only this much of the answer's first line is read: a move is a few characters, and a brain that
// writes a huge file must not make the organiser hold it.
constexpr std::size_t MaxAnswerLine = 4096;
inline constexpr const char* BrainMessageFileName = "msg.dat";

// Longest command line a file brain is started with; longer ones are cut.
constexpr std::size_t MaxFileBrainCommandLine = 179;

// 20 lines y = 0..19 of 20 cells x = 0..19 ("-", "x", "o"), each ended by CR LF.
std::string BoardFileText(const Board& board);

// Line 1: the move timeout in whole seconds; line 2: the game time left in milliseconds.
std::string TimeoutsFileText(int moveTimeoutSeconds, int gameTimeLeftMs);

// "x" for mark 1, "o" for mark 2, ended by CR LF.
std::string SideFileText(StoneMark mark);

// Rewrites dir/name in place with bytes. Nothing is forced to disk (the files are rewritten
// before every move), and failures are ignored: the file is simply not up to date.
void WriteProtocolFile(const std::string& dir, const char* name, const std::string& bytes);

// The organiser's protocol files of one game, rewritten before every move. While no file brain
// plays, no one else writes them, and they are kept open between the writes (one system call a
// file instead of four, a good part of a pipe move's cost). A file brain may replace a file
// (a Windows brain writing "tah.dat" replaces "Tah.dat"), so for its games every write opens
// the file afresh. Main thread only.
class ProtocolFiles {
public:
    ProtocolFiles();
    ~ProtocolFiles();
    void SetKeptOpen(bool on);
    void Write(const std::string& dir, const char* name, const std::string& bytes);

private:
    bool m_keptOpen = false;
    std::vector<std::unique_ptr<RewrittenFile>> m_open;
};

// The command line of a file brain: the name, ".exe" when the name does not contain ".exe" in
// any letter case, a blank, then the parameters; cut to MaxFileBrainCommandLine characters.
std::string FileBrainCommandLine(std::string_view brainName, std::string_view params);

// The answer files in dir: every spelling of "tah.dat" in any letter case.
std::vector<std::string> AnswerFiles(const std::string& dir);

// Removes every answer file except the organiser's side file, before the brain runs, so that an
// old answer is never taken for a new one.
void RemoveOldAnswers(const std::string& dir);

// The brain's answer: the first line, at most MaxAnswerLine bytes, of the answer file it wrote.
// A file of its own spelling comes before the side file "Tah.dat"; an unchanged side file ("x"
// or "o") is no answer. Empty when there is none.
std::string ReadBrainAnswer(const std::string& dir);

// The first line of a file without its line end, at most maxBytes bytes of it; false when the
// file cannot be read.
bool ReadFirstLine(const std::string& path, std::size_t maxBytes, std::string& line);

// Reads a brain's answer "x,y" or "x,y,t". Without a comma returns false and leaves x and y as
// they are. A field that is not an integer, or x or y outside -128..127, sets x = y = -1 and
// returns false. t is 0 for the two-field form.
bool ParseMoveText(std::string_view text, int& x, int& y, int& t);

} // namespace korvane
