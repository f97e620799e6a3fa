#pragma once
// How a page's Start takes the read interval typed in its edit, and the acquisitions a page has
// (what drives them: the interval edit, Start and Stop, the rule, the worker or window timer).
#include <vector>

class QWidget;

namespace kiv {

enum class IntervalText {
  Digits,    // the text's leading decimal digits as the C run-time reads them; no box (none: 0)
  BoxZero,   // a text that is not an integer: "请输入一个整数。", then its leading digits (so 0); Start goes on
  BoxKeeps,  // a text that is not an integer: "请输入一个整数。", and the interval before stays; Start goes on
  StartValue,  // its leading digits below `leastMs` (none: 0): `firstMs` instead, shown in the edit; no box
  BoxKeepsPositive,  // a text that is not an unsigned integer: "请输入一个正整数。", and the interval before stays
};

struct SIntervalRule {
  IntervalText text = IntervalText::Digits;
  int firstMs = 0;  // BoxKeeps: the interval before the first accepted one; StartValue: the one taken instead
  // The least interval taken as typed. BoxKeeps: a smaller number gets the box naming the range
  // (up to the largest int), and the interval before stays.
  int leastMs = 0;
};

// One acquisition of a page: Start reads `edit` by `rule`. A worker paces on the page context's
// clock; a page polling from a window timer names it (`timer`, on the host's TimerHost).
struct SAcquisition {
  QWidget* host = nullptr;  // the widget holding the controls (null: the page)
  int edit = 0, start = 0, stop = 0;
  SIntervalRule rule{};
  unsigned timer = 0;  // 0: a worker
  int floorMs = 0;     // the shortest interval the page paces at (a smaller one reads at this)
};
using Acquisitions = std::vector<SAcquisition>;

}  // namespace kiv
