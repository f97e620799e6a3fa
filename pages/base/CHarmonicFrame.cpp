/*
 * Runs the harmonic window: a tree to tick quantities, a form with the commands and a list for the
 * values. The views report to the frame by message, and the frame starts the tree's ReadingPass on
 * a worker thread. Each value comes back as WM_PAGE_SHOW_DATA and becomes a list entry. The worker
 * uses the tree and its value slots, so a pass must have ended before another starts or the views
 * go away.
 */
#include "pages/base/CHarmonicFrame.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CHarmonicListView.h"
#include "pages/base/CHarmonicMeterRead.h"
#include "pages/base/CHarmonicTreeView.h"
#include "pages/base/STextLineFile.h"
#include "platform/Dialogs.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QHBoxLayout>
#include <QSplitter>

CHarmonicFrame::CHarmonicFrame(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent)
    : QWidget(parent), m_pPort(pPort), m_nAddress(nAddress), m_strModel(strModel) {}

CHarmonicFrame::~CHarmonicFrame() {
  // Normally stopped by OnDestroy. A pass still running may be inside its synchronous send to this
  // frame and reads the tree, so it is stopped and waited for while serving messages.
  StopReading();
}

void CHarmonicFrame::OnCreateClient() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pOuter = new QSplitter(Qt::Horizontal, this);
  m_pInner = new QSplitter(Qt::Vertical, m_pOuter);
  m_pInner->setFrameShape(QFrame::Box);
  auto* tree = new CHarmonicTreeView(m_pInner);
  auto* form = new CHarmonicMeterRead(m_pInner);
  auto* list = new CHarmonicListView(m_pOuter);
  m_pOuter->addWidget(m_pInner);
  m_pOuter->addWidget(list);
  m_pOuter->setSizes({kLeftWidth, std::max(1, width() - kLeftWidth)});
  m_pInner->setSizes({kTreeHeight, std::max(1, height() - kTreeHeight)});
  m_pOuter->setStretchFactor(1, 1);
  layout->addWidget(m_pOuter);
  // Initial updates: tree view, form, list view.
  tree->OnInitialUpdate(this);
  form->OnInitialUpdate(this);
  // The frame sends this on behalf of the list view, so that all three views register through
  // OnViewAttach.
  kiv::sendMessage(this, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(list), 0);
}

LRESULT CHarmonicFrame::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_VIEW_ATTACH: return OnViewAttach(wParam, lParam);
    case WM_PAGE_SHOW_DATA: return OnShowData(wParam, lParam);
    default: return 0;
  }
}

LRESULT CHarmonicFrame::OnViewAttach(WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<QWidget*>(wParam);
  if (auto* tree = qobject_cast<CHarmonicTreeView*>(view)) {
    if (lParam == 0) {
      m_pTreeView = tree;
      tree->SetDevice(m_pPort, m_nAddress, m_strModel);
    } else if (m_pForm) {
      // This arrives from the worker's own last send, so the thread object may not have finished
      // yet; it is kept until the next start or stop waits for it.
      m_pForm->EnableStart(true);  // the pass has ended
    }
  } else if (auto* list = qobject_cast<CHarmonicListView*>(view)) {
    m_pListView = list;
    list->SetupColumns();
  } else if (auto* form = qobject_cast<CHarmonicMeterRead*>(view)) {
    switch (lParam) {
      case 0:
        // The form's code 0 has two meanings: the first one registers the form, and any later one
        // stops the reading.
        if (!m_pForm) m_pForm = form;
        else StopReading();
        break;
      case CHarmonicMeterRead::kStart: StartReading(); break;
      case CHarmonicMeterRead::kClear: if (m_pListView) m_pListView->ClearRows(); break;
      case CHarmonicMeterRead::kSave: SaveList(); break;
      default: break;
    }
  }
  return 0;
}

LRESULT CHarmonicFrame::OnShowData(WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const QString*>(wParam);
  // A null lParam marks a failed read and is passed on, so the item still reaches the list.
  if (m_pListView && text) m_pListView->AppendValue(*text, reinterpret_cast<const uint16_t*>(lParam));
  return 0;
}

void CHarmonicFrame::StartReading() {
  if (!m_pTreeView) return;
  // An earlier pass is waited for before the flag is raised, since two passes would write the same
  // value slots.
  m_pReadThread = kiv::WaitAndDeleteThread(m_pReadThread);
  m_pTreeView->m_bRunning = 1;
  auto groups = m_pTreeView->TickedItems();
  CHarmonicTreeView* tree = m_pTreeView;
  // The ticks are captured by value, so ticking items during the pass does not affect it. The
  // thread is created suspended so that auto-delete is off before it runs; otherwise a short pass
  // could free the object while m_pReadThread still points to it.
  m_pReadThread = kiv::WorkerThread::AfxBeginThread([tree, groups] { return tree->ReadingPass(groups); }, true);
  m_pReadThread->m_bAutoDelete = false;
  m_pReadThread->ResumeThread();
}

bool CHarmonicFrame::IsReading() const { return m_pReadThread && !m_pReadThread->finished(); }

void CHarmonicFrame::StopReading() {
  // The flag is cleared before the wait; in the other order the wait would last until the whole
  // pass had run.
  if (m_pTreeView) m_pTreeView->m_bRunning = 0;
  m_pReadThread = kiv::WaitAndDeleteThread(m_pReadThread);
}

void CHarmonicFrame::SaveList() {
  if (!m_pListView) return;
  kiv::FileDialogOptions o;
  o.defaultExt = QStringLiteral("csv");
  o.fileName = QStringLiteral("ListData");
  o.filter = QStringLiteral("文本文件(*.txt)");
  o.overwritePrompt = false;  // lines are appended to a file that exists
  const QString path = kiv::saveFileName(this, o);
  if (path.isEmpty()) return;
  STextLineFile file;
  if (!file.TestOpen(path)) return;
  for (const QString& line : m_pListView->ExportLines()) file.AppendLine(line, 1);
}

void CHarmonicFrame::OnDestroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  // The worker must be off the port before the register write below. That write of 0 happens only
  // here, not in the destructor, so closing the window has to go through OnDestroy.
  StopReading();
  const uint16_t zero = 0;
  QMR8642K_WriteMultiRegsUInt16(m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, kModeRegister, 1, &zero);
}
