/*
 * Saves, loads and steps through game records kept as text lines in the tournament directory. A
 * loaded record's first two lines are the players' names and its later lines are moves read by
 * ParseMoveLine. The record memo's tag is the index of the next line to replay. Loading sets the
 * tag to 2, and each ReadNextMove call reads that line and advances it by one.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/text_file.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>

namespace korvane {

std::string TForm_Ostrevan::RecordFileName(int gameNumber) const
{
    // Both player indices are written one-based in two digits, followed by both slot name prefixes
    // and the game number; indices 0 and 3 with game 7 give "0104" + prefixes + "07.rec".
    return StrFormat("%02d%02d%s%s%02d.rec", P1_idx + 1, P2_idx + 1, slotNamePrefix(1).c_str(),
        slotNamePrefix(2).c_str(), gameNumber);
}

void TForm_Ostrevan::WriteGameRecord()
{
    // Outside a tournament the record holds no lines: writing it would only replace a
    // tournament's record of the same name with an empty file.
    if (ReplayMode() || controls.edTournamentDir.text().empty() || !TournamentMode)
        return;
    try {
        const std::string path = TournamentFilePath(RecordFileName(GamesPlayed));
        WriteTextLines(path, controls.mmRecord.lines());
    } catch (...) {
        // A record that cannot be saved is simply missing.
    }
}

void TForm_Ostrevan::loadReplayRecord()
{
    auto& c = controls;
    // Looks up the record numbered one above GamesPlayed.
    const std::string path = TournamentFilePath(RecordFileName(GamesPlayed + 1));
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines))
        throw std::runtime_error("Cannot open file \"" + path + "\". ");
    c.mmRecord.setLines(std::move(lines));
    c.mmRecord.tag = 2;
    c.edP1.setText(PlayerSlots[1].Name);
    c.edP2.setText(PlayerSlots[2].Name);
}

void TForm_Ostrevan::ReadNextMove(int& x, int& y, std::int32_t& t)
{
    x = -1;
    y = -1;
    t = 0;
    // The replay pause is a millisecond setting turned into days, the unit HPNow differences use;
    // queued events keep running while it waits.
    const double wait = controls.seRemoteReplWait.value() / MsPerDay;
    const double start = HPNow();
    while (HPNow() - start < wait) {
        QThread::msleep(1);
        m_view.ProcessMessages();
    }
    auto& record = controls.mmRecord;
    const std::string line = record.line(record.tag);
    ++record.tag;
    std::int8_t rx = -1, ry = -1;
    std::int32_t rt = 0;
    try {
        // A line without a comma makes ParseMoveLine return false, which leaves the no-move answer
        // (-1, -1, 0) set above.
        if (ParseMoveLine(line, rx, ry, rt)) {
            x = rx;
            y = ry;
            t = rt;
        }
    } catch (const std::exception&) {
        // A line that is not a move ends the replayed game like the end of the record.
        x = y = -1;
        t = 0;
    }
}

void TForm_Ostrevan::BitBtn2Click()
{
    auto& c = controls;
    std::string digits;
    // All digits of the file name form one number, and its parity picks who moves first.
    // "0102xy07.rec" gives 010207, which is odd, so player 1 moves first. Names with more than ten
    // digits, or whose number is above the int range, leave CurPlayerIndex as it was.
    for (char ch : c.edRecFileName.text())
        if (ch >= '0' && ch <= '9')
            digits += ch;
    if (!digits.empty() && digits.size() <= 10) {
        const long long n = std::strtoll(digits.c_str(), nullptr, 10);
        if (n <= 2147483647LL)
            CurPlayerIndex = n % 2 == 1 ? 1 : 2;
    }
    ClearBoard();
    c.mmRecord.clear();
    std::vector<std::string> lines;
    if (ReadTextLines(TournamentFilePath(c.edRecFileName.text()), lines))
        c.mmRecord.setLines(std::move(lines));
    else
        m_view.ShowMessage("Cannot open file \"" + TournamentFilePath(c.edRecFileName.text()) + "\".");
    // The tag and the name fields are set even after a failed read; the memo was cleared just
    // before.
    c.mmRecord.tag = 2;
    c.edP1.setText(c.mmRecord.line(0));
    c.edP2.setText(c.mmRecord.line(1));
}

void TForm_Ostrevan::BitBtn3Click()
{
    // Replay mode is on only while one record move is stepped. The protocol files are skipped
    // during replay, so they are written afterwards for the new position.
    SetReplayMode(true);
    StepRecordMove();
    SetReplayMode(false);
    WriteBoardFiles();
    WriteSideFile();
}

} // namespace korvane
