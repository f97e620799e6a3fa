#pragma once
// Rows of the channel mode dialogs of the DI/DO tab pages as data: each row a few numbered cells
// and the group it belongs to; a mode shows a set of groups and hides the others.
#include "platform/Form.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class QGridLayout;
class QWidget;

namespace kiv::dio_newer {

struct ModeCell {
  kiv::form::Kind kind = kiv::form::Kind::Label;
  int id = 0;
  const char* text = nullptr;  // null: no cell
  int width = 0;               // dialog units
};

constexpr int kAlwaysShown = -1;
constexpr int kSeparatorLine = -2;  // a row that is a horizontal line across the dialog, always shown
constexpr int kModeNotRead = -1;    // the mode a dialog shows before the module's is read

struct ModeRow {
  int group;  // kAlwaysShown or the group's bit number
  std::array<ModeCell, 5> cells;
};

// The controls of every group, in the rows' order.
using ModeGroups = std::vector<std::vector<QWidget*>>;

// Builds the rows into a grid of parent; groups gets every grouped control.
QGridLayout* BuildModeRows(QWidget* parent, std::span<const ModeRow> rows, int groupCount, ModeGroups& groups);
// Shows the groups whose bit is set in mask, hides the others.
void ShowModeGroups(const ModeGroups& groups, uint32_t mask);

}  // namespace kiv::dio_newer
