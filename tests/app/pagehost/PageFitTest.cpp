// Every built page in the page host at the size it has in a 1280x800 main window, each on its
// simulated module: the page is no wider than the host (no horizontal scroll bar) and no control
// lies past the host's right edge, and a recorder panel's frame does not widen past the panel. The
// widest pages are saved as PNGs for looking at.
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace kiv::pages;

namespace {

// The controls of a page past the host viewport's right edge: names by class and number.
QStringList ControlsPastRightEdge(QWidget* page, QWidget* viewport) {
  QStringList past;
  const int right = viewport->width();
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || w->isWindow() || w->width() <= 0) continue;
    // What a scrolled view holds inside its own viewport is clipped by that view.
    bool scrolled = false;
    for (QWidget* p = w->parentWidget(); p && p != page && !scrolled; p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget())) scrolled = area->viewport() == p;
    if (scrolled) continue;
    const int edge = w->mapTo(viewport, QPoint(w->width(), 0)).x();
    if (edge > right)
      past << QStringLiteral("%1 %2 (%3 > %4)")
                  .arg(QLatin1String(w->metaObject()->className()))
                  .arg(kiv::controlId(w))
                  .arg(edge)
                  .arg(right);
  }
  return past;
}

// Controls of the page that overlap a sibling: pairs named by class and number. Frames (group
// boxes) and plain containers hold others and are left out.
QStringList OverlappingControls(QWidget* page) {
  auto isControl = [](QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
           qobject_cast<QLabel*>(w);
  };
  auto name = [](QWidget* w) {
    return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className())).arg(kiv::controlId(w));
  };
  QStringList pairs;
  QList<QWidget*> parents = page->findChildren<QWidget*>();
  parents.prepend(page);
  for (QWidget* parent : parents) {
    if (!parent->isVisibleTo(page) && parent != page) continue;
    QList<QWidget*> controls;
    for (QObject* o : parent->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(page) && isControl(w)) controls << w;
    for (int i = 0; i < controls.size(); ++i)
      for (int j = i + 1; j < controls.size(); ++j)
        if (controls[i]->geometry().intersects(controls[j]->geometry()))
          pairs << name(controls[i]) + QStringLiteral(" / ") + name(controls[j]);
  }
  return pairs;
}

// The frames that hold a recorder panel and are wider than it with their margins: the frame hugs
// the panel, which keeps its template size whatever the page's width.
QStringList WideRecorderFrames(QWidget* page) {
  QStringList wide;
  for (QWidget* w : page->findChildren<QWidget*>()) {
    auto* panel = dynamic_cast<CSaveDataDlg_csv*>(w);
    auto* frame = panel ? qobject_cast<QGroupBox*>(panel->parentWidget()) : nullptr;
    if (!frame || !panel->isVisibleTo(page)) continue;
    const QMargins outer = frame->contentsMargins();
    const QMargins inner = frame->layout() ? frame->layout()->contentsMargins() : QMargins();
    const int hugging = panel->width() + outer.left() + outer.right() + inner.left() + inner.right();
    if (frame->width() > hugging + 2)
      wide << QStringLiteral("frame %1: %2 px for a panel of %3").arg(kiv::controlId(frame)).arg(frame->width()).arg(panel->width());
  }
  return wide;
}

class PageFit : public kiv::test::AllPagesHost {};

TEST_F(PageFit, EveryPageFitsTheHostAt1280x800) {
  ASSERT_GT(m_rows.size(), 80u);
  std::printf("page host at 1280x800: %dx%d\n", m_viewport.width(), m_viewport.height());
  const int viewportWidth = m_viewport.width();
  for (const Made& m : m_rows) {
    SCOPED_TRACE(m.row->className);
    QWidget* page = ShowSettled(m.address, m.row->code);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(m_host->horizontalScrollBar()->isVisible())
        << m.row->model << ": page " << page->width() << " wide, its own width " << page->minimumSizeHint().width();
    EXPECT_LE(page->width(), m_host->viewport()->width()) << m.row->model;
    EXPECT_GE(m_host->viewport()->width(), viewportWidth - m_host->verticalScrollBar()->sizeHint().width());
    const QStringList past = ControlsPastRightEdge(page, m_host->viewport());
    EXPECT_TRUE(past.isEmpty()) << m.row->model << ": " << past.join(QStringLiteral(", ")).toStdString();
    const QStringList wide = WideRecorderFrames(page);
    EXPECT_TRUE(wide.isEmpty()) << m.row->model << ": " << wide.join(QStringLiteral(", ")).toStdString();
    const QStringList overlaps = OverlappingControls(page);
    EXPECT_TRUE(overlaps.isEmpty()) << m.row->model << ": " << overlaps.join(QStringLiteral(", ")).toStdString();
    if (qEnvironmentVariableIsSet("KIV_FIT_SCREENS"))
      kiv::test::grabToPng(m_host, kiv::test::screenFile(QStringLiteral("fit-%1.png").arg(m.row->className)));
  }
}

}  // namespace
