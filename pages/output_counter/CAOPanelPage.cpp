/*
 * Builds a page with one output panel per channel and fills the panels from the module without
 * blocking the window. The frame and its empty grid come first; once the port is found, the panels
 * go into the grid and a worker reads the channels in turn. The worker touches no widget: it
 * returns a closure that shows the results. A channel's number is also its index in m_Panels, and
 * both the reads and their display rely on that.
 */
#include "pages/output_counter/CAOPanelPage.h"

#include "core/PageRows.h"
#include "dialogs/analog/CDialogDA.h"
#include "dialogs/analog/CDialogDA_Mini.h"
#include "dialogs/analog/CDialogPowerOnSafeSet.h"
#include "dialogs/analog/CDialogSafeCommunicationSet.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
namespace ao_panel_page {

using namespace kiv::output_counter;
namespace form = kiv::form;
namespace pids = kiv::output_counter::idsPanelAO;

}  // namespace ao_panel_page
}  // namespace

CAOPanelPage::CAOPanelPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_FirstReads(this) {}

CAOPanelPage::~CAOPanelPage() = default;

// Lays out the frame only, since the panels need a port and come later through m_pPanelGrid. The
// click handlers are attached last because they find the buttons by id, so the buttons must
// already exist.
void CAOPanelPage::CreateControls(unsigned) {
  using namespace ao_panel_page;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), m_Model.groupId);
  auto* layout = new QVBoxLayout(outer);
  m_pPanelGrid = new QGridLayout;
  m_pPanelGrid->setVerticalSpacing(0);
  layout->addLayout(m_pPanelGrid);
  auto* row = new QHBoxLayout;
  row->addWidget(form::button(pids::kPowerOnSafe, QStringLiteral("上电值/安全值设置"), outer));
  row->addWidget(form::button(pids::kSafeComm, QStringLiteral("安全通信时间设置"), outer));
  // Called before the stretch is added, so a derived page's controls sit directly beside the two
  // buttons and not at the far right.
  AddControls(row, outer);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
  kiv::onClicked(this, pids::kPowerOnSafe, [this] { OnBnClickedPowerOnSafe(); });
  kiv::onClicked(this, pids::kSafeComm, [this] { OnBnClickedSafeCommTime(); });
}

void CAOPanelPage::AddControls(QBoxLayout*, QWidget*) {}

// The platform's initialisation only; without a port the page has no panels and no worker.
bool CAOPanelPage::OnInitDialog() {
  // Everything below needs the port, so a failure leaves m_Panels empty and Channels() at 0.
  if (!FindPort()) return false;
  CreatePanels();
  // Handle, address, model row and channel count are copied here on the window's thread, so the
  // worker has no need to read the page's members while it runs. Taking the front panel requires
  // at least one output channel in the row.
  const int32_t h = Handle();
  const int address = m_nAddress;
  const kiv::ao::DaPanelModel* panel = &m_Panels.front()->PanelModel();  // a static row
  const int channels = Channels();
  m_FirstReads.start([this, h, address, panel, channels](kiv::WorkerCycle& cycle) {
    std::vector<CDialogDA::ChannelRead> reads;
    for (int ch = 0; ch < channels && !cycle.stopping(); ++ch) {  // a close stops after the channel
      reads.push_back(CDialogDA::ReadChannel(*panel, h, address, ch));
      // The pass's failures: the read-back failing alike after it adds no row.
      for (const QString& f : CDialogDA::Failures(*panel, reads.back())) cycle.fail(f);
    }
    // The reads are captured by value, as the worker's vector is gone when this runs. The loop
    // goes by the number of reads, not of channels: a pass stopped after 2 of 4 channels could
    // fill only panels 0 and 1.
    return [this, reads] {
      for (size_t ch = 0; ch < reads.size(); ++ch) m_Panels[ch]->ShowChannelRead(reads[ch], false);
      AfterFirstReads();
    };
  });
  return true;
}

uint32_t CAOPanelPage::DeviceType() const { return kiv::pages::IdentityOfRow(*Row()).deviceType; }

// Compact panels: channels 0..N/2-1 down the left column, the rest down the right one.
void CAOPanelPage::CreatePanels() {
  QWidget* group = kiv::item(this, m_Model.groupId);
  const int channels = Row()->channels.ao;
  // Rounds up, so with an odd count the left column gets the extra panel. Eight compact channels
  // give 4 rows, and channel 5 lands in row 1 of the right column; five give 3 rows, and channel 3
  // starts the right column. For full panels rows equals the channel count, so ch / rows stays 0
  // and there is one column.
  const int rows = m_Model.compact ? (channels + 1) / 2 : channels;
  for (int ch = 0; ch < channels; ++ch) {
    CDialogDA* panel = m_Model.compact
                           ? new CDialogDA_Mini(m_nAddress, int(DeviceType()), Port(), CDialogDA_Mini::PageRanges(),
                                                ch, m_strModel, kiv::ao::kFullScale)
                           : new CDialogDA(m_nAddress, int(DeviceType()), Port(), ch, m_strModel);
    panel->Create(m_Model.compact ? unsigned(CDialogDA_Mini::IDD) : unsigned(CDialogDA::IDD), group);
    // Adding the panel to the grid makes it a child of the widget that holds the layout, so Qt
    // deletes it; m_Panels only points to it.
    m_pPanelGrid->addWidget(panel, ch % rows, ch / rows);
    m_Panels.push_back(panel);
  }
}

bool CAOPanelPage::DestroyWindow() {
  // The base goes first so that the reading pass is told to stop before the panels do their last
  // work. Only the base's result is returned.
  const bool done = CBaseDlgClass::DestroyWindow();  // the first reads stop after their channel
  for (CBaseDlgClass* panel : m_Panels) panel->DestroyWindow();  // each flushes its slider
  return done;
}

// ---- settings windows ----

void CAOPanelPage::OnBnClickedPowerOnSafe() {
  // The window lives on the stack and DoModal returns only once it is closed. No channel is read
  // again here afterwards.
  CDialogPowerOnSafeSet dlg(m_nAddress, DeviceType(), Channels(), Port(), m_strModel, this);
  dlg.DoModal();
}

void CAOPanelPage::OnBnClickedSafeCommTime() {
  CDialogSafeCommunicationSet dlg(m_nAddress, DeviceType(), Port(), m_strModel, this);
  dlg.DoModal();
}
