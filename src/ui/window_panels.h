#pragma once

// Builders of the main window's regions around the tab pages: the board with its coordinate
// panels, the game group of the two sides, the openings panel and the status bar. Each makes
// its widgets bound to the controls. Main thread only.

#include <QFont>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace korvane {

class BoardWidget;
class Gauge;
class Label;
struct FormControls;

// The paint box with the four white panels "0" .. "19" around it.
QWidget* BuildBoardPanel(BoardWidget* board);
QGroupBox* BuildGameGroup(FormControls& c);
QGroupBox* BuildOpeningsGroup(FormControls& c);
QWidget* BuildStatusBar(FormControls& c);

// A gauge with a label drawn on it.
QWidget* MakeLabelledGauge(Gauge& gauge, Label& label);
// A fixed text of the window.
// A fixed label: the English text, shown in the window's language.
QLabel* StaticText(const char* text);
// The log memos' font: "Lucida Console", or another fixed-pitch font where it is missing.
QFont LogFont();

} // namespace korvane
