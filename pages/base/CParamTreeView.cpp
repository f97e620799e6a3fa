/*
 * Fills a tree with the categories of a branch and passes the text of the selected item to the
 * form view. SetFormView must have been called before a selection has any effect.
 */
#include "pages/base/CParamTreeView.h"

#include "pages/base/CFrameParamView.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QHeaderView>

CParamTreeView::CParamTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
  // A click on the category already chosen shows its list again (one Esc hid).
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    // The press has already made a new item current, so one click on it calls ShowCategory twice.
    if (item == currentItem()) OnSelChanged(item);
  });
}

void CParamTreeView::OnInitialUpdate(kiv::MessageTarget* frame) {
  kiv::sendMessage(frame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), 0);
}

void CParamTreeView::AddBranch(kiv::param::Branch branch, const kiv::param::ListArgs& args) {
  using namespace kiv::param;
  auto* root = new QTreeWidgetItem(this, QStringList{QString::fromUtf8(RootText(branch))});
  bool any = false;
  for (const Category& c : Categories()) {
    if (c.branch != branch || !c.exists(args)) continue;
    QTreeWidgetItem* parent = root;
    // Only the root's direct children are searched, so the parent category must come earlier in
    // the table; otherwise the item lands under the root.
    if (c.under)
      for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QString::fromUtf8(c.under)) parent = root->child(i);
    new QTreeWidgetItem(parent, QStringList{QString::fromUtf8(c.text)});
    any = true;
  }
  // The root stays plain only if no category was added and the branch asks for that.
  if (any || !PlainRootWhenEmpty(branch)) {
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
  }
  expandAll();
}

// Roots are searched too, and of several equal texts the first one found is returned.
QTreeWidgetItem* CParamTreeView::FindItem(const QString& text) const {
  const QList<QTreeWidgetItem*> found = findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

void CParamTreeView::OnSelChanged(QTreeWidgetItem* item) {
  if (m_pFormView) m_pFormView->ShowCategory(item ? item->text(0) : QString());
}
