#pragma once
// Right pane of the parameter window: parent of every batch list it makes (one per category,
// hidden, placed once), and shows the list of the selected category.
#include "pages/base/ParamCategories.h"

#include <QString>
#include <QWidget>

#include <vector>

class QScrollArea;
namespace kiv {
class MessageTarget;
}

class CFrameParamView : public QWidget {
  Q_OBJECT

 public:
  enum { IDD = 471 };

  explicit CFrameParamView(QWidget* parent = nullptr);
  ~CFrameParamView() override;

  // Reports itself to the frame (WM_VIEW_ATTACH).
  void OnInitialUpdate(kiv::MessageTarget* frame);
  void SetListMakers(std::vector<kiv::param::ListMakerTable> makers) { m_makers = std::move(makers); }

  // Makes the lists of the branch's categories that exist, in tree order, from the client
  // rectangle read once. A class already made in the branch serves its next category too.
  void CreateLists(kiv::param::Branch branch, const kiv::param::ListArgs& args);
  // Shows the list of the category with this text; a text of no category (a root) empties the pane.
  void ShowCategory(const QString& text);

  // Ends every list (before the window around them goes).
  void DestroyLists();

  // The list of a category (null when it does not exist or has no maker), and the list shown.
  QWidget* List(const QString& text) const;
  QWidget* Shown() const;
  // Where a list sits in the view (its scroll area's rectangle); empty when it does not exist.
  QRect Placement(const QString& text) const;

 private:
  struct Slot {
    const kiv::param::Category* category;
    QWidget* list;        // null: no maker for its class
    QScrollArea* area;    // holds the list; shown and hidden in its place
  };
  QWidget* Make(const kiv::param::Category& c, const kiv::param::ListArgs& args);
  const Slot* Find(const QString& text) const;

  std::vector<kiv::param::ListMakerTable> m_makers;
  std::vector<Slot> m_slots;
  QScrollArea* m_pShown = nullptr;
};
