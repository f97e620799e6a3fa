#pragma once
// How a page's Start takes the read interval typed in its edit, and the acquisitions a page has
// (what drives them: the interval edit, Start and Stop, the rule, the worker or window timer).
#include <optional>
#include <vector>

class QWidget;

namespace kiv {

// A refused text leaves the interval in force: the one Start took last, before any the page's
// first (its edit's text when the page was made), so a refused entry never reads back to back.
enum class IntervalText {
  Digits,    // the text's leading decimal digits as the C run-time reads them; no box (none: 0)
  BoxKeeps,  // a text that is not an integer: "请输入一个整数。", and the interval in force stays; Start goes on
  BoxZero = BoxKeeps,  // the older name of the rows that take the integer box
  StartValue,  // its leading digits below `leastMs` (none: 0): `firstMs` instead, shown in the edit; no box
  BoxKeepsPositive,  // a text that is not an unsigned integer: "请输入一个正整数。", and the interval in force stays
};

struct SIntervalRule {
  IntervalText text = IntervalText::Digits;
  // BoxKeeps: the page's interval before the first accepted one where its edit shows none;
  // StartValue: the one taken instead.
  int firstMs = 0;
  // The least interval taken as typed. BoxKeeps: a smaller number gets the box naming the range
  // (up to the largest int), and the interval in force stays.
  int leastMs = 0;
};

// One acquisition of a page: Start reads `edit` by `rule`. A worker paces on the page context's
// clock; a page polling from a window timer names it (`timer`, on the host's TimerHost).
struct SAcquisition {
  QWidget* host = nullptr;  // the widget holding the controls (null: the page)
  int edit = 0, start = 0, stop = 0;
  SIntervalRule rule{};
  std::optional<unsigned> timer = std::nullopt;  // none: a worker (a window timer may be number 0)
  int floorMs = 0;     // the shortest interval the page paces at (a smaller one reads at this)
};
using Acquisitions = std::vector<SAcquisition>;

}  // namespace kiv
