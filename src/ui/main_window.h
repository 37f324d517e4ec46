#pragma once

// The organiser's main window: owns the controller and shows it. Main thread only.

#include "controller/controller.h"
#include "ui/desktop_view.h"

#include <QMainWindow>
#include <memory>

namespace korvane {

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const std::string& home, QWidget* parent = nullptr);
    ~MainWindow() override;

    TForm_Ostrevan& controller() { return *m_controller; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DesktopView m_view;
    std::unique_ptr<TForm_Ostrevan> m_controller;
};

} // namespace korvane
