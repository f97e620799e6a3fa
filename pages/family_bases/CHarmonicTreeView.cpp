/*
 * Builds a two-level tree of harmonic and distortion items to tick, and reads the ticked ones in a
 * worker pass. An item's text is also its address: RegisterOf works out the register from the
 * characters, so a change of wording must be matched there. Each leaf also carries a slot number,
 * under which the frame stores its value. The pass works on the copied items in SPass and hands
 * each result to the callback instead of touching the tree.
 */
#include "pages/family_bases/CHarmonicTreeView.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/PageWorker.h"
#include "platform/WindowMessages.h"

#include <QFont>
#include <QHeaderView>


namespace {

// One heading with its child items. The key is the first and fourth character of the texts, and
// base plus the order gives the register: order 3 under base 98 is register 101.
struct Group {
  const char* text;
  const char* child;  // "%d" order
  const char* key;
  int base;
};
constexpr Group kGroups[] = {
    {"A相电压谐波含量", "A相电压第%1次谐波含量", "A压", 98},  {"B相电压谐波含量", "B相电压第%1次谐波含量", "B压", 149},
    {"C相电压谐波含量", "C相电压第%1次谐波含量", "C压", 200}, {"A相电流谐波含量", "A相电流第%1次谐波含量", "A流", 298},
    {"B相电流谐波含量", "B相电流第%1次谐波含量", "B流", 349}, {"C相电流谐波含量", "C相电流第%1次谐波含量", "C流", 400},
};
constexpr const char* kDistortions[] = {"A相电压总谐波畸变率", "B相电压总谐波畸变率", "C相电压总谐波畸变率",
                                        "A相电流总谐波畸变率", "B相电流总谐波畸变率", "C相电流总谐波畸变率"};
constexpr int kDistortionBase = 459;  // A压 459 ... C流 464
constexpr int kSlotRole = Qt::UserRole + 1;

// Position of the key in kGroups, or -1. The distortion texts follow the same phase order, so the
// index serves them too.
int keyIndex(const QString& key) {
  for (int i = 0; i < 6; ++i)
    if (key == QString::fromUtf8(kGroups[i].key)) return i;
  return -1;
}

}  // namespace

CHarmonicTreeView::CHarmonicTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  // Long item texts scroll sideways instead of being cut.
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  connect(this, &QTreeWidget::itemChanged, this, &CHarmonicTreeView::OnItemChanged);
}

void CHarmonicTreeView::SetDevice(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel) {
  m_pPort = pPort;
  m_nAddress = nAddress;
  m_strModel = strModel;
}

void CHarmonicTreeView::OnInitialUpdate(kiv::MessageTarget* pFrame) {
  m_pFrame = pFrame;
  // Setting check states while filling would otherwise run OnItemChanged for the new items.
  m_bPropagating = true;
  clear();
  QFont bold = font();
  bold.setBold(true);
  auto addGroup = [&](const QString& text) {
    auto* g = new QTreeWidgetItem(this, QStringList{text});
    g->setFont(0, bold);
    g->setFlags(g->flags() | Qt::ItemIsUserCheckable);
    g->setCheckState(0, Qt::Unchecked);
    // -1 marks a heading, which has no value of its own.
    g->setData(0, kSlotRole, -1);
    return g;
  };
  auto addChild = [&](QTreeWidgetItem* g, const QString& text, int slot) {
    auto* c = new QTreeWidgetItem(g, QStringList{text});
    c->setFlags(c->flags() | Qt::ItemIsUserCheckable);
    c->setCheckState(0, Qt::Unchecked);
    c->setData(0, kSlotRole, slot);
  };
  for (int p = 0; p < kPhases; ++p) {
    QTreeWidgetItem* g = addGroup(QString::fromUtf8(kGroups[p].text));
    if (p == 0) m_hFirstItem = g;
    // Slots run on without gaps: order 3 of the second group gets kOrders + 2, and the distortions
    // follow after kPhases * kOrders.
    for (int n = 1; n <= kOrders; ++n) addChild(g, QString::fromUtf8(kGroups[p].child).arg(n), p * kOrders + n - 1);
  }
  QTreeWidgetItem* d = addGroup(QStringLiteral("谐波畸变率"));
  for (int i = 0; i < kPhases; ++i) addChild(d, QString::fromUtf8(kDistortions[i]), kPhases * kOrders + i);
  m_bPropagating = false;
  // Reported last, when the tree is complete.
  if (m_pFrame) kiv::sendMessage(m_pFrame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), 0);
}

void CHarmonicTreeView::OnItemChanged(QTreeWidgetItem* item, int) {
  if (m_bPropagating) return;
  // The setCheckState calls below emit itemChanged again; the flag makes those nested calls return
  // at once.
  m_bPropagating = true;
  setCurrentItem(item);
  const Qt::CheckState state = item->checkState(0);
  // Descendants take the new state.
  std::vector<QTreeWidgetItem*> stack{item};
  while (!stack.empty()) {
    QTreeWidgetItem* it = stack.back();
    stack.pop_back();
    if (it->childCount() > 0) it->setExpanded(true);
    for (int i = 0; i < it->childCount(); ++i) {
      it->child(i)->setCheckState(0, state);
      stack.push_back(it->child(i));
    }
  }
  // The parent is ticked exactly when all its children are.
  if (QTreeWidgetItem* parent = item->parent()) {
    bool all = true;
    // Stops at the first child not ticked. Unticking one child of a full group clears the heading
    // but leaves the siblings ticked, because the guard keeps the heading's change from spreading
    // down.
    for (int i = 0; i < parent->childCount() && all; ++i) all = parent->child(i)->checkState(0) == Qt::Checked;
    parent->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
  }
  m_bPropagating = false;
}

// Tells the texts apart by length: 10 characters is a distortion, 11 or 12 a harmonic with an
// order of one or two digits. C相电压总谐波畸变率 gives 459 + 2 = 461; B相电流第12次谐波含量 gives 349 + 12 = 361.
// Headings and other texts give -1.
int CHarmonicTreeView::RegisterOf(const QString& text) {
  if (text.size() < 4) return -1;
  const int k = keyIndex(text.left(1) + text.mid(3, 1));
  if (k < 0) return -1;
  if (text.size() == 10) return kDistortionBase + k;
  if (text.size() == 11 || text.size() == 12) {
    int n = 0, digits = 0;
    // The order starts at index 5, after 第, and has at most two digits; a single digit ends at 次.
    for (int i = 5; i < text.size() && i < 7 && text[i].isDigit(); ++i, ++digits) n = n * 10 + text[i].digitValue();
    if (digits == 0) return -1;
    return kGroups[k].base + n;
  }
  return -1;
}

std::vector<std::vector<CHarmonicTreeView::SItem>> CHarmonicTreeView::TickedItems() const {
  std::vector<std::vector<SItem>> groups;
  for (int g = 0; g < topLevelItemCount(); ++g) {
    QTreeWidgetItem* top = topLevelItem(g);
    std::vector<SItem> items;
    for (int i = 0; i < top->childCount(); ++i) {
      QTreeWidgetItem* c = top->child(i);
      if (c->checkState(0) == Qt::Checked) items.push_back({c->text(0), c->data(0, kSlotRole).toInt()});
    }
    // A heading with nothing ticked still adds an empty group, so the pass makes its group pause
    // for it as well.
    groups.push_back(std::move(items));
  }
  return groups;
}

// Reads one register per item, in tree order. A failed item is logged and delivered as null, and
// the pass goes on. When a pause returns false, the pass ends there.
bool CHarmonicTreeView::ReadingPass(const SPass& pass, kiv::WorkerCycle& cycle) {
  for (const std::vector<SItem>& group : pass.groups) {
    for (const SItem& item : group) {
      const int reg = RegisterOf(item.strText);
      uint16_t value = 0;
      // A text without a register skips the read and counts as a failure.
      const bool ok = reg >= 0 && QMR8642K_ReadInputRegsUInt16(pass.hDevice, pass.nAddress, reg, 1, &value) != 0;
      if (!ok) cycle.log(QStringLiteral("读取") + item.strText + QStringLiteral("失败"));
      // The lambda holds its own copies of the callback, item and value. The pointer given to show
      // refers to that copy, so it must not be kept after the call.
      cycle.deliver([show = pass.show, item, value, ok] { show(item, ok ? &value : nullptr); });
      if (!cycle.pause(kItemPauseMs)) return false;
    }
    if (!cycle.pause(kGroupPauseMs)) break;
  }
  return true;
}
