#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

namespace korvane {

void MainForm::ReportMessage(const std::string& text)
{
    try {
        auto& log = controls.logMemo;
        while (log.count() > LogMemoKeep)
            log.removeFirst();
        log.add(text);
        QueueLog(HeaderLine(ReportHeader, text));
        if (controls.errorPicturesBox.checked() && !m_tournament->ClaimErrorPicture()) {
            QueueLog(HeaderLine(ReportHeader, UnsavedPictureNotice(m_tournament->ErrorPictureName())));
        } else if (controls.errorPicturesBox.checked()) {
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

void MainForm::onLogTimer()
{
    // Idle until the next line is queued, or until light mode is switched off again.
    controls.logTimer.setEnabled(false);
    if (controls.lightButton.down())
        return;
    auto& messages = controls.messageMemo;
    for (const std::string& line : m_log.TakeQueued()) {
        while (messages.count() > MessageMemoKeep)
            messages.removeFirst();
        messages.add(line);
        controls.hintLabel.setCaption(line);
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

void MainForm::onLightClicked()
{
    auto& c = controls;
    m_log.SetLightMode(c.lightButton.down());
    if (c.lightButton.down()) {
        c.paintBox.setChecked(false);
        c.errorPicturesBox.setChecked(false);
        c.htmlFileEdit.setText("");
        c.ftpServerEdit.setText("");
        c.ftpUserEdit.setText("");
    } else {
        c.paintBox.setChecked(true);
        c.errorPicturesBox.setChecked(true);
        // Lines queued before light mode was switched on are shown now.
        c.logTimer.setEnabled(true);
    }
    SettingsChanged();
}

} // namespace korvane
