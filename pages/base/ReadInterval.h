#pragma once
// How a page's Start takes the read interval typed in its edit, and the acquisitions a page has
// (what drives them: the interval edit, Start and Stop, the rule, the worker or window timer).
#include <optional>
#include <vector>

class QWidget;

namespace kiv {

// One rule on every page: a text that is no number gets a box ("请输入一个整数。", for BoxKeepsPositive
// "请输入一个正整数。"), and the interval in force stays and is shown again in the edit: the one Start
// took last, before any the page's first (its edit's text once the page was made and read, else the
// rule's firstMs), so a refused entry never reads back to back. A number goes by the rule:
enum class IntervalText {
  Digits,    // taken as typed
  BoxKeeps,  // taken as typed; below `leastMs` the box naming the range, and the interval in force stays
  BoxZero = BoxKeeps,  // the older name of the rows that take the integer box
  StartValue,  // below `leastMs`: `firstMs` instead, shown in the edit; no box
  BoxKeepsPositive,  // digits only (an unsigned number), else its box
};

struct SIntervalRule {
  IntervalText text = IntervalText::Digits;
  // The page's interval before the first accepted one where its edit shows none; StartValue: also
  // the one taken instead of a number below `leastMs`.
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
  int unitMs = 1;      // what one of the edit's units is (1000: the edit takes seconds)
};
using Acquisitions = std::vector<SAcquisition>;

}  // namespace kiv
