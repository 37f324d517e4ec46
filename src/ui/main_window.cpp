#include "ui/main_window.h"

#include "ui/board_widget.h"
#include "ui/control_binding.h"
#include "ui/wait_for_remote_file.h"
#include "ui/window_pages.h"
#include "ui/window_panels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int MinimumWidth = 800;
constexpr int MinimumHeight = 600;

} // namespace

MainWindow::MainWindow(const std::string& home, QWidget* parent)
    : QMainWindow(parent)
    , m_view(this)
    , m_controller(std::make_unique<MainForm>(home, m_view))
{
    setWindowTitle(Translated(m_controller->controls.caption));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // Seven tabs share the tournament group's width.
    setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 5px; }"));
    buildWidgets();
    wireWindowHandlers();
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(MinimumWidth, MinimumHeight);
    move(1, 1);
    m_controller->FormCreate();
    // The start-up may have replaced the background mask.
    m_board->repaintBoard();
    applySavedWindowState();
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // The controller goes before the widgets: its last notices find them still in place.
    m_controller.reset();
}

void MainWindow::buildWidgets()
{
    auto& c = m_controller->controls;
    m_board = new BoardWidget(*m_controller);
    m_view.setBoard(m_board);
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(1);
    top->addWidget(BuildBoardPanel(m_board), 0, Qt::AlignTop);
    top->addWidget(BuildGameGroup(c));
    top->addWidget(BuildTournamentGroup(*m_controller));
    top->addWidget(BuildOpeningsGroup(c));
    top->addStretch();
    column->addLayout(top);
    QTabWidget* results = BuildResultsPages(*m_controller);
    results->setObjectName(QStringLiteral("resultsTabs"));
    column->addWidget(results, 1);
    column->addWidget(BuildStatusBar(c));
    setCentralWidget(central);
    new WaitForRemoteFileWindow(c.waitForRemoteFile, this);
}

void MainWindow::wireWindowHandlers()
{
    auto& c = m_controller->controls;
    // The window's own handlers; a controller that handles the buttons itself keeps its own.
    if (!c.remoteButton.onClick)
        c.remoteButton.onClick = [this] { onRemoteClicked(); };
    if (!c.tableButton.onClick)
        c.tableButton.onClick = [this] { onTableClicked(); };
}

void MainWindow::onRemoteClicked()
{
    m_controller->controls.resultsTabs.setActivePage(tabs::Remote);
}

void MainWindow::onTableClicked()
{
    m_controller->controls.resultsTabs.setActivePage(tabs::Table);
}

void MainWindow::applySavedWindowState()
{
    switch (m_controller->controls.windowState) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    auto& c = m_controller->controls;
    c.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    m_controller->FormClose();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this)
            showHint(widget);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showHint(QWidget* hovered)
{
    // The hint of the control under the mouse, or of the nearest control around it that has one.
    QString hint;
    for (QWidget* w = hovered; w && hint.isEmpty(); w = w->parentWidget())
        hint = w->toolTip();
    // The status bar holds one line; a longer hint stays whole in its tooltip.
    hint = hint.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    if (hint == m_lastHint)
        return;
    m_lastHint = hint;
    m_controller->controls.hintLabel.setCaption(hint.toStdString());
}

} // namespace korvane
