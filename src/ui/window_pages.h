#pragma once

// Builders of the main window's two page controls: the tournament group with its tabs "new",
// "net", "rec", "rank", "Log", "?" and "other", and the results tabs "Table", "TMP", "MSG",
// "Remote" and "Open". Every widget is bound to its control. Main thread only.

class QGroupBox;
class QTabWidget;

namespace korvane {

class MainForm;

QGroupBox* BuildTournamentGroup(MainForm& form);
QTabWidget* BuildResultsPages(MainForm& form);

} // namespace korvane
