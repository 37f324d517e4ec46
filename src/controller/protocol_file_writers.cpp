/*
 * Writes the files a protocol player reads, and does nothing while a replay runs. WriteBoardFiles
 * also sets the task-bar title, then writes the board and the time-outs. WriteSideFile writes the
 * mark of the side to move.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "players/protocol_files.h"

namespace korvane {

void TForm_Ostrevan::WriteBoardFiles()
{
    if (ReplayMode())
        return;
    auto& c = controls;
    // The title shows each slot's first two name characters in upper case and the sum of that
    // slot's P1Win and P2Win, as in "AB-CD 3-2".
    m_view.SetApplicationTitle(StrFormat("%s-%s %d-%d", ToUpperAscii(Utf8Prefix(PlayerSlots[1].Name, 2)).c_str(),
        ToUpperAscii(Utf8Prefix(PlayerSlots[2].Name, 2)).c_str(), PlayerSlots[1].P1Win + PlayerSlots[1].P2Win,
        PlayerSlots[2].P1Win + PlayerSlots[2].P2Win));
    WriteProtocolFile(AppDir(), "Plocha.dat", BoardFileText(board));
    WriteProtocolFile(AppDir(), "TimeOuts.dat", TimeoutsFileText(c.se_TimeOut.value(), GameTimeLeft()));
}

void TForm_Ostrevan::WriteSideFile()
{
    if (ReplayMode())
        return;
    WriteProtocolFile(AppDir(), "Tah.dat", SideFileText(MarkOfSide(CurPlayerIndex)));
}

} // namespace korvane
