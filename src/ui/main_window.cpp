#include "ui/main_window.h"

#include <QCloseEvent>

namespace korvane {

MainWindow::MainWindow(const std::string& home, QWidget* parent)
    : QMainWindow(parent)
    , m_view(this)
    , m_controller(std::make_unique<TForm_Ostrevan>(home, m_view))
{
    setWindowTitle(QString::fromStdString(m_controller->controls.caption));
    setMinimumSize(800, 600);
    resize(800, 600);
    move(1, 1);
    m_controller->FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_controller->FormClose();
    event->accept();
}

} // namespace korvane
