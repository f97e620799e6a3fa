/*
 * Makes the batch lists branch by branch, each inside its own scroll area, and switches between
 * them by hiding one area and showing another. CreateLists records a slot for every existing
 * category, and all lookups by text go through these slots. Categories of one branch with the same
 * list class share a list and its area, so showing, hiding and deleting must treat several slots
 * as one.
 */
#include "pages/base/CFrameParamView.h"

#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QScrollArea>

#include <cstring>

CFrameParamView::CFrameParamView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
}

CFrameParamView::~CFrameParamView() { DestroyLists(); }

void CFrameParamView::DestroyLists() {
  // Each list ends (waiting for its worker while serving events) while everything around it is
  // still whole; then its area goes. A list shared by two categories ends once.
  m_pShown = nullptr;
  for (Slot& s : m_slots) {
    if (!s.area) continue;
    QScrollArea* area = s.area;
    // The list goes before its area; deleting the area first would take the list with it as a
    // child and leave this pointer dangling.
    delete s.list;
    delete area;
    // Clears this slot and any other that shares the area, so the outer loop skips them instead of
    // deleting twice. Running the method again, as the destructor does, then finds nothing to do.
    for (Slot& t : m_slots)
      if (t.area == area) t = {t.category, nullptr, nullptr};
  }
}

void CFrameParamView::OnInitialUpdate(kiv::MessageTarget* frame) {
  kiv::sendMessage(frame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), 0);
}

QWidget* CFrameParamView::Make(const kiv::param::Category& c, const kiv::param::ListArgs& args) {
  using namespace kiv::param;
  // The first table with the class name wins, so the order of the tables matters.
  for (const ListMakerTable& table : m_makers)
    for (const ListMakerEntry& e : table)
      if (std::strcmp(e.className, c.listClass) == 0) return e.make(args, nullptr);
  return nullptr;
}

void CFrameParamView::CreateLists(kiv::param::Branch branch, const kiv::param::ListArgs& args) {
  using namespace kiv::param;
  const QRect client = rect();
  for (const Category& c : Categories()) {
    if (c.branch != branch || !c.exists(args)) continue;
    const Slot* same = nullptr;
    for (const Slot& s : m_slots)
      if (s.category->branch == branch && std::strcmp(s.category->listClass, c.listClass) == 0) same = &s;
    if (same) {
      m_slots.push_back({&c, same->list, same->area});
      continue;
    }
    ListArgs own = args;
    // A positive count in the category overrides the page's channel count for this list only.
    if (c.channels > 0) own.channels = c.channels;
    QWidget* list = Make(c, own);
    QScrollArea* area = nullptr;
    if (list) {
      area = new QScrollArea(this);
      area->setFrameShape(QFrame::NoFrame);
      area->setWidgetResizable(true);  // the list takes the area's width; many rows scroll
      area->setWidget(list);
      area->setGeometry(client.translated(c.shiftX, 0));
      area->hide();
      list->show();  // visible inside its area; the area is what is shown and hidden
    }
    // A slot is kept even without a list, so selecting that category empties the pane.
    m_slots.push_back({&c, list, area});
  }
}

const CFrameParamView::Slot* CFrameParamView::Find(const QString& text) const {
  for (const Slot& s : m_slots)
    if (text == QString::fromUtf8(s.category->text)) return &s;
  return nullptr;
}

void CFrameParamView::ShowCategory(const QString& text) {
  const Slot* s = kiv::param::FindCategory(text) ? Find(text) : nullptr;
  QScrollArea* next = s ? s->area : nullptr;
  // Two categories may share an area; it is then left visible.
  if (m_pShown && m_pShown != next) m_pShown->hide();
  if (next) next->show();
  m_pShown = next;
}

QWidget* CFrameParamView::List(const QString& text) const {
  const Slot* s = Find(text);
  return s ? s->list : nullptr;
}

QWidget* CFrameParamView::Shown() const { return m_pShown ? m_pShown->widget() : nullptr; }

QRect CFrameParamView::Placement(const QString& text) const {
  const Slot* s = Find(text);
  return s && s->area ? s->area->geometry() : QRect();
}
