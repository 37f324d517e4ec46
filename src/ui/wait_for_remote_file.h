#pragma once

// The small tool window "Wait for remote file" of the remote view. It shows
// while its controls say so, modal to the organiser's windows without blocking the caller, and
// its cancel (the button or Escape) is "Stop Tournmt. monitor". Main thread only.

#include "controller/form_controls.h"

#include <QDialog>

namespace korvane {

class WaitForRemoteFileWindow : public QDialog {
public:
    WaitForRemoteFileWindow(WaitForRemoteFileControls& controls, QWidget* parent);

    void reject() override;

private:
    WaitForRemoteFileControls& m_controls;
};

} // namespace korvane
