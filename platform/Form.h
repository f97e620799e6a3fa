#pragma once
// Form tables: a page's layout as data. A channel grid is one row per channel, built from a table
// of columns by one loop over a channel count known only at run time; the recipes every page
// repeats (the outer group, a labelled row, a hexadecimal mask row, a start/stop toggle, read-only
// value edits) are written once here. Numbered controls keep their numbers (setControlId), so
// handlers and tests find them with item(id). Sizes are dialog units of the parent's font.
#include <QPushButton>
#include <QString>

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

class QGridLayout;
class QGroupBox;
class QLineEdit;

namespace kiv::form {

enum class Kind {
  Label,    // a static text
  Value,    // a read-only value edit: selectable, out of the tab order
  Edit,     // an edit the user types in
  Combo,    // a drop-down list (rows from `init`)
  Button,   // a push button
  Toggle,   // a start/stop button that keeps its state (form::Toggle)
  Check,    // a check box
  Picture,  // a state picture (kiv::StatePicture)
};

// One column of a channel grid. The control of channel ch gets the number ids[ch], or idOf(ch),
// or none; its text is textOf(ch), or `text` (a Toggle shows `text` off and `onText` on).
struct Column {
  const char* heading = "";
  Kind kind = Kind::Label;
  int width = 0;   // dialog units; 0: the control's own width
  int height = 0;  // dialog units; 0: the control's own height
  std::span<const int> ids = {};
  std::function<int(int ch)> idOf = {};
  const char* text = "";
  std::function<QString(int ch)> textOf = {};
  const char* onText = "";
  Qt::Alignment align = {};
  int headingId = 0;                            // a numbered heading
  std::function<void(QWidget*, int ch)> init = {};  // anything else a column's controls need
};

struct GridOptions {
  int first = 0;              // channel of the first row
  const char* rowLabel = "";  // a leading unnumbered column, "%1" = the channel ("[%1]")
  int rowHeight = 0;          // dialog units; minimum height of a channel row
  int hSpacing = 4;           // dialog units
  int vSpacing = 3;
  bool headings = true;       // row 0 holds the column headings
  int topRows = 0;            // rows left free above the headings for the caller
};

// A built grid: its layout (not yet installed) and the control of every channel and column.
class Grid {
 public:
  QGridLayout* layout() const { return m_layout; }
  int count() const { return int(m_cells.size()); }
  // The control of channel `first + row` in column `column` (the table's index), or null.
  QWidget* cell(int row, int column) const;
  template <class W>
  W* cellAs(int row, int column) const {
    return qobject_cast<W*>(cell(row, column));
  }
  // The grid's row of channel row (headings take the row after the free top rows).
  int gridRow(int row) const { return row + m_firstRow; }

 private:
  friend Grid channelGrid(QWidget*, std::span<const Column>, int, const GridOptions&);
  QGridLayout* m_layout = nullptr;
  int m_firstRow = 0;
  std::vector<std::vector<QWidget*>> m_cells;
};

// One row per channel, `count` rows from options.first, controls made in reading order (row by
// row, left to right), which is also their tab order. Widgets are children of `parent`.
Grid channelGrid(QWidget* parent, std::span<const Column> columns, int count, const GridOptions& options = {});
inline Grid channelGrid(QWidget* parent, std::initializer_list<Column> columns, int count,
                        const GridOptions& options = {}) {
  return channelGrid(parent, std::span<const Column>(columns.begin(), columns.size()), count, options);
}

// A start/stop button whose state is a value it keeps; the caption follows the state, handlers
// ask isOn(), never the caption. A click only reports: the handler sets the new state when the
// action it starts has succeeded.
class Toggle : public QPushButton {
  Q_OBJECT
 public:
  Toggle(const QString& offText, const QString& onText, QWidget* parent = nullptr);
  bool isOn() const { return m_bOn; }
  void setOn(bool on);

 private:
  QString m_offText, m_onText;
  bool m_bOn = false;
};
Toggle* toggleItem(QWidget* dlg, int id);

// The page's outer group box (numbered when id > 0) in a page layout with the usual margins, the
// group at the top.
QGroupBox* outerGroup(QWidget* page, const QString& caption, int id = 0);
// A read-only value edit, numbered, out of the tab order, `width` dialog units wide (0: natural).
QLineEdit* valueEdit(int id, QWidget* parent, int width = 0, Qt::Alignment align = {});
// An edit the user types in, numbered, with its first text.
QLineEdit* edit(int id, QWidget* parent, int width = 0, Qt::Alignment align = {}, const QString& text = {});
QPushButton* button(int id, const QString& text, QWidget* parent);
// A caption in column 0 of `row`, then the controls (null: an empty cell) in the next columns.
void labelledRow(QGridLayout* grid, int row, const QString& caption, std::initializer_list<QWidget*> controls);

// A hexadecimal mask row: caption, the value the module holds (read-only), the value to write,
// and the button that writes it.
struct MaskRow {
  QLineEdit* shown;
  QLineEdit* input;
  QPushButton* set;
};
MaskRow hexMaskRow(QGridLayout* grid, int row, const QString& caption, int shownId, int inputId, int buttonId,
                   const QString& buttonText, int width);

}  // namespace kiv::form
