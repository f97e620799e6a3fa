/*
 * Constant control-id tables for the linkage models, plus stateless lookups that turn a
 * working-mode code into its display text.
 */
#include "pages/dio_older/LinkageModels.h"

namespace kiv::dio {

// Only two slots per array are given; the other two become 0, so a loop over channels must stop at
// two.
const SLinkageModel kLinkage3877 = {
    .caption = "QMR-3877D(2路DI输入,2路DO输出)",
    .diModeIds = {2603, 2605}, .diStateIds = {2726, 2730}, .latchIds = {2727, 2731}, .clearIds = {2729, 2732},
    .doModeIds = {2597, 2598}, .doPictureIds = {57350, 57351}};

const SLinkageModel kLinkage3387 = {
    .caption = "QMR-3387D(2路DI输入,2路DO输出)",  // the template's text, whatever the count
    .diModeIds = {2603, 2605, 2607, 2609}, .diStateIds = {2726, 2730, 2728, 2739},
    .latchIds = {2727, 2731, 2737, 2740}, .clearIds = {2729, 2732, 2738, 2741},
    .doModeIds = {2597, 2598, 2599, 2601}, .doPictureIds = {57350, 57351, 57355, 57353}};

QString LinkageDoModeText(int mode) {
  // Entries follow the mode codes from 5 without gaps: mode 8 reads texts[3], "双机非锁联动".
  static const char* const texts[] = {"本机非锁联动", "本机自锁联动", "互锁联动", "双机非锁联动",
                                      "双机自锁联动", "点动延时",     "闪闭模式", "闪断模式"};
  if (mode == kDoModeNormal) return QStringLiteral("普通输出模式");
  if (mode >= 5 && mode <= 12) return QString::fromUtf8(texts[mode - 5]);
  return QStringLiteral(" ");
}

QString LinkageDiModeText(int mode) {
  // 2 and 3 must stay the codes IsLatchingInput accepts; 1 gets the blank.
  switch (mode) {
    case 0: return QStringLiteral("DI输入");
    case 2: return QStringLiteral("低到高锁存");
    case 3: return QStringLiteral("高到低锁存");
    default: return QStringLiteral(" ");
  }
}

}  // namespace kiv::dio
