#pragma once

// One small binder per kind of control: each makes the widget that shows a control of the
// controller's model and keeps the two in step both ways. A change made on the widget goes
// through the control's setter (so the controller's handler runs as for a user action); a
// change of the control updates the widget without calling back. Enabled state, visibility and
// hint follow the control. Main thread only.

#include "controller/controls.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace korvane {

// A control's text as a widget shows it: UTF-8, carriage-return line ends become new lines.
QString DisplayText(const std::string& text);

// A caption or hint in the window's language: its translation where the installed translation
// has one, else the English text itself (texts that carry figures are shown as they are).
QString Translated(const std::string& text);

// Enabled state, visibility and hint (tooltip) of any control on its widget.
void BindCommon(Control& control, QWidget* widget);

QLineEdit* MakeWidget(Edit& edit);
QLabel* MakeWidget(Label& label);
QCheckBox* MakeWidget(CheckBox& box);
QRadioButton* MakeWidget(RadioButton& button);
// A titled group with one radio button per item.
QGroupBox* MakeWidget(RadioGroup& group);
QSpinBox* MakeWidget(SpinEdit& spin);
QProgressBar* MakeWidget(Gauge& gauge);
// A push button; a toggle button shows its down state as checked.
QPushButton* MakeWidget(Button& button);
// Memos follow appended and removed lines one line at a time; a read-only memo takes no input.
QPlainTextEdit* MakeWidget(Memo& memo);
// A list box: its lines and selection follow the control; a click on a line clicks the control.
QListWidget* MakeWidget(ListBox& list);

// The tab widget's current page follows the control and the other way round.
void BindPages(PageControl& pages, QTabWidget* tabs);

// Makes a widget show a control but take no input, with its normal look (the two player groups).
void MakeDisplayOnly(QWidget* widget);

} // namespace korvane
