#pragma once

// The organiser's main window: owns the controller, lays out the widgets of its controls and
// keeps them bound, shows the board and routes hovered hints to the status bar. Main thread only.

#include "controller/controller.h"
#include "ui/desktop_view.h"

#include <QMainWindow>
#include <memory>

class QTabWidget;

namespace korvane {

class BoardWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const std::string& home, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainForm& controller() { return *m_controller; }
    BoardWidget* board() { return m_board; }

    // The results tab "Remote" and back to "Table".
    void onRemoteClicked();
    void onTableClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void wireWindowHandlers();
    void applySavedWindowState();
    void showHint(QWidget* hovered);

    DesktopView m_view;
    std::unique_ptr<MainForm> m_controller;
    BoardWidget* m_board = nullptr;
    QString m_lastHint;
};

} // namespace korvane
