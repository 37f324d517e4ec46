#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/text_file.h"

namespace korvane {

namespace {

constexpr const char* ReportHeader = "KORVANE MSG";

} // namespace

void TForm_Ostrevan::ReportMessage(const std::string& text)
{
    try {
        auto& log = controls.mmLog;
        while (log.count() > LogMemoKeep)
            log.removeFirst();
        log.add(text);
        QueueLog(HeaderLine(ReportHeader, text));
        if (controls.chbxErrBitmap.checked()) {
            m_view.RestoreApplication();
            std::string name = SaveErrorBitmap();
            QueueLog(HeaderLine(ReportHeader, StrFormat("See file \"%s\"", name.c_str())));
        }
    } catch (...) {
        // Reporting never raises to the operation that reports.
    }
}

void TForm_Ostrevan::QueueLog(const std::string& line)
{
    // On the main thread the tournament folder is made on first use before the file is written.
    GetTournamentDir();
    m_log.QueueLog(line);
}

void TForm_Ostrevan::tiLogMessTimer()
{
    if (LightMode())
        return;
    auto& messages = controls.mmMsg;
    for (const std::string& line : m_log.TakeQueued()) {
        while (messages.count() > MessageMemoKeep)
            messages.removeFirst();
        messages.add(line);
        controls.laHint.setCaption(line);
    }
}

void TForm_Ostrevan::AppendErrorFile(const std::string& line, bool startAfresh)
{
    if (ReplayMode() || controls.edTournamentDir.text().empty())
        return;
    std::string path = TournamentFilePath(ErrorFileName);
    if (startAfresh) {
        try {
            WriteFileAtomically(path, "");
        } catch (const std::exception&) {
            return;
        }
    }
    AppendTextLine(path, line, false);
}

std::string TForm_Ostrevan::slotNamePrefix(int side) const
{
    return FileNamePrefix(PlayerSlots[side].Name);
}

std::string TForm_Ostrevan::SaveErrorBitmap()
{
    std::string name;
    try {
        name = StrFormat("ERR%02d%02d%s%s%02d.bmp", P1_idx + 1, P2_idx + 1, slotNamePrefix(1).c_str(),
            slotNamePrefix(2).c_str(), GamesPlayed);
        m_view.SaveScreenBitmap(TournamentFilePath(name));
    } catch (...) {
        // The picture is lost; the notice still carries the name formed so far.
    }
    return name;
}

void TForm_Ostrevan::sbLightClick()
{
    auto& c = controls;
    m_log.SetLightMode(c.sbLight.down());
    if (c.sbLight.down()) {
        c.chbxPaint.setChecked(false);
        c.chbxErrBitmap.setChecked(false);
        c.edHtmlFile.setText("");
        c.edFTPSer.setText("");
        c.edFTPUser.setText("");
    } else {
        c.chbxPaint.setChecked(true);
        c.chbxErrBitmap.setChecked(true);
    }
}

} // namespace korvane
