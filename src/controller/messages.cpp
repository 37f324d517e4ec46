#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

namespace korvane {

void MainForm::ReportMessage(const std::string& text)
{
    try {
        auto& log = controls.mmLog;
        while (log.count() > LogMemoKeep)
            log.removeFirst();
        log.add(text);
        QueueLog(HeaderLine(ReportHeader, text));
        if (controls.chbxErrBitmap.checked() && !m_tournament->ClaimErrorPicture()) {
            QueueLog(HeaderLine(ReportHeader, UnsavedPictureNotice(m_tournament->ErrorPictureName())));
        } else if (controls.chbxErrBitmap.checked()) {
            m_view.RestoreApplication();
            std::string name = SaveErrorBitmap();
            QueueLog(HeaderLine(ReportHeader, StrFormat("See file \"%s\"", name.c_str())));
        }
    } catch (...) {
        // Reporting never raises to the operation that reports.
    }
}

void MainForm::QueueLog(const std::string& line)
{
    // On the main thread the tournament folder is made on first use before the file is written.
    m_tournament->GetTournamentDir();
    m_log.QueueLog(line);
}

void MainForm::tiLogMessTimer()
{
    // Idle until the next line is queued, or until light mode is switched off again.
    controls.tiLogMess.setEnabled(false);
    if (controls.sbLight.down())
        return;
    auto& messages = controls.mmMsg;
    for (const std::string& line : m_log.TakeQueued()) {
        while (messages.count() > MessageMemoKeep)
            messages.removeFirst();
        messages.add(line);
        controls.laHint.setCaption(line);
    }
}

std::string MainForm::SaveErrorBitmap()
{
    std::string name;
    try {
        name = m_tournament->ErrorPictureName();
        m_view.SaveScreenBitmap(TournamentFilePath(name));
    } catch (...) {
        // The picture is lost; the notice still carries the name formed so far.
    }
    return name;
}

void MainForm::sbLightClick()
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
        // Lines queued before light mode was switched on are shown now.
        c.tiLogMess.setEnabled(true);
    }
    SettingsChanged();
}

} // namespace korvane
