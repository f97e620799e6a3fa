#pragma once
// Left pane of the parameter window: the category tree, grouped under the branch roots. Items
// carry no data: a category is its text. A selection shows that category's list in the form view.
#include "pages/base/ParamCategories.h"

#include <QTreeWidget>

class CFrameParamView;
namespace kiv {
class MessageTarget;
}

class CParamTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CParamTreeView(QWidget* parent = nullptr);

  // Reports itself to the frame (WM_VIEW_ATTACH).
  void OnInitialUpdate(kiv::MessageTarget* frame);
  void SetFormView(CFrameParamView* view) { m_pFormView = view; }

  // Appends the branch's root and the items of its categories that exist, in table order.
  void AddBranch(kiv::param::Branch branch, const kiv::param::ListArgs& args);
  // The item with exactly this text (depth first), or null.
  QTreeWidgetItem* FindItem(const QString& text) const;

 private:
  void OnSelChanged(QTreeWidgetItem* item);

  CFrameParamView* m_pFormView = nullptr;
};
