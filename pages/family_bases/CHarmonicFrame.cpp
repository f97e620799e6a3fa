/*
 * Connects the tree, the command form and the result list of the harmonic window. Views and
 * commands arrive through one message, WM_VIEW_ATTACH: wParam is the sending view, and lParam is 0
 * for a first report or the form's command. A start hands the ticked items to the worker, whose
 * results come back through a callback that stores the value in the tree and adds a list row.
 * OnDestroy ends the pass before it resets the module's mode register.
 */
#include "pages/family_bases/CHarmonicFrame.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/CHarmonicListView.h"
#include "pages/family_bases/CHarmonicMeterRead.h"
#include "pages/family_bases/CHarmonicTreeView.h"
#include "pages/base/STextLineFile.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <QHBoxLayout>
#include <QSplitter>

CHarmonicFrame::CHarmonicFrame(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent)
    : QWidget(parent),
      m_pPort(pPort),
      m_nAddress(nAddress),
      m_strModel(strModel),
      m_Reader(this, kiv::WorkerMode::Once, &CHarmonicTreeView::ReadingPass) {
  m_Reader.setLog([this](const QString& text) { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); });
  // The pass has ended (also when stopped): "开始采集" again.
  m_Reader.onResult([this](bool) {
    // The form is unknown until it has reported itself, hence the check.
    if (m_pForm) m_pForm->EnableStart(true);
  });
}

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
  // A frame 1000 wide is split into 210 and 790; the lower bound of 1 keeps the size positive when
  // the frame is narrower than the left pane.
  m_pOuter->setSizes({kLeftWidth, std::max(1, width() - kLeftWidth)});
  m_pInner->setSizes({kTreeHeight, std::max(1, height() - kTreeHeight)});
  m_pOuter->setStretchFactor(1, 1);
  layout->addWidget(m_pOuter);
  // Initial updates: tree view, form, list view.
  tree->OnInitialUpdate(this);
  form->OnInitialUpdate(this);
  // The list has no initial update of its own here, so the frame reports it, which also creates
  // its columns.
  kiv::sendMessage(this, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(list), 0);
}

LRESULT CHarmonicFrame::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_VIEW_ATTACH: return OnViewAttach(wParam, lParam);
    default: return 0;
  }
}

LRESULT CHarmonicFrame::OnViewAttach(WPARAM wParam, LPARAM lParam) {
  // wParam carries the view's pointer as an integer; the casts below find out which of the three
  // views sent the message.
  auto* view = reinterpret_cast<QWidget*>(wParam);
  if (auto* tree = qobject_cast<CHarmonicTreeView*>(view)) {
    if (lParam == 0) {
      m_pTreeView = tree;
      tree->SetDevice(m_pPort, m_nAddress, m_strModel);
    }
  } else if (auto* list = qobject_cast<CHarmonicListView*>(view)) {
    m_pListView = list;
    list->SetupColumns();
  } else if (auto* form = qobject_cast<CHarmonicMeterRead*>(view)) {
    switch (lParam) {
      // 0 is both the form's first report and kStop. The first one stores the form; once it is
      // known, every further 0 stops the pass.
      case 0:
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

void CHarmonicFrame::StartReading() {
  if (!m_pTreeView) return;
  CHarmonicTreeView* tree = m_pTreeView;
  // Runs once per item read. A null value is a failed read: the tree keeps its earlier value for
  // that slot, while the list still gets a row.
  auto show = [this, tree](const CHarmonicTreeView::SItem& item, const uint16_t* value) {
    if (value) tree->m_Values[item.nSlot] = *value;
    if (m_pListView) m_pListView->AppendValue(item.strText, value);
  };
  // TickedItems returns copies, so ticks changed during the pass do not affect it. Without a port
  // the handle passed is -1.
  m_Reader.start({m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, tree->TickedItems(), show});
}

bool CHarmonicFrame::IsReading() const { return m_Reader.isRunning(); }

void CHarmonicFrame::StopReading() { m_Reader.stop(); }

void CHarmonicFrame::SaveList() {
  if (!m_pListView) return;
  kiv::FileDialogOptions o;
  o.defaultExt = QStringLiteral("csv");
  o.fileName = QStringLiteral("ListData");
  o.filter = QStringLiteral("文本文件(*.txt)");
  o.overwritePrompt = false;  // lines are appended to a file that exists
  const QString path = kiv::saveFileName(this, o);
  // An empty path ends the save before a file is touched.
  if (path.isEmpty()) return;
  STextLineFile file;
  if (!file.TestOpen(path, this)) return;
  for (const QString& line : m_pListView->ExportLines()) file.AppendLine(line, 1);
}

void CHarmonicFrame::OnDestroy() {
  // Keeps a second call from writing to the module again.
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  // Stopped first, so that no item is still being read when the mode goes to 0.
  StopReading();
  const uint16_t zero = 0;
  if (!QMR8642K_WriteMultiRegsUInt16(m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, kModeRegister, 1, &zero))
    kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, QStringLiteral("关闭谐波显示失败"));
}
