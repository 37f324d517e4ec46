/*
 * Builds the wait window from its controls: caption, bold file name, a read-only grey log and two
 * buttons, each made by the control binders. The window's own visibility and enabled state are
 * bound to its window control. A cancel clicks the stop button instead of hiding the dialog.
 */
#include "ui/wait_for_remote_file.h"

#include "ui/control_binding.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int Width = 222;
constexpr int Height = 164;

} // namespace

WaitForRemoteFileWindow::WaitForRemoteFileWindow(
    WaitForRemoteFileControls& controls, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_controls(controls)
{
    setWindowTitle(QStringLiteral("Wait for remote file"));
    setWindowModality(Qt::ApplicationModal);
    resize(Width, Height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(MakeWidget(controls.fileNameCaption));
    QLabel* name = MakeWidget(controls.fileNameLabel);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    QPlainTextEdit* log = MakeWidget(controls.ftpLogMemo);
    log->setReadOnly(true);
    log->setStyleSheet(QStringLiteral("QPlainTextEdit { color: white; background: gray; }"));
    column->addWidget(log, 1);
    QPushButton* stop = MakeWidget(controls.leaveMonitorButton);
    // Without auto-default, Enter does not press this button as the dialog's default.
    stop->setAutoDefault(false);
    column->addWidget(stop);
    QPushButton* refresh = MakeWidget(controls.refreshFtpButton);
    refresh->setAutoDefault(false);
    column->addWidget(refresh);
    BindCommon(controls.window, this);
}

// QDialog::reject is not called, so nothing hides the dialog here. While the dialog is hidden, a
// cancel clicks nothing.
void WaitForRemoteFileWindow::reject()
{
    if (isVisible())
        m_controls.leaveMonitorButton.click();
}

} // namespace korvane
