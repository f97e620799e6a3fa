#include "pages/analog_in_1/CQMR3444KB.h"

#include "dialogs/analog/CDlgKBList.h"
#include "pages/analog_in_1/CQMR3444KB_Sub.h"
#include "platform/Controls.h"

#include <QKeySequence>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kDeviceType = 0x3444;  // handed to the rows whichever page opened the dialog

// The K/B list as the dialog's body: usable whatever the records' conversion mode, rows of its own.
class KBRows : public CDlgKBList {
 public:
  using CDlgKBList::CDlgKBList;

 protected:
  CBatchRow* MakeRow(int ch) override { return new CQMR3444KB_Sub(*this, ch); }
  void BeforeShow() override {}
};

}  // namespace

CQMR3444KB::CQMR3444KB(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                       SAnalogChannelParam* pRecords, int nDisplayType, QWidget* parent)
    : QDialog(parent), m_nDisplayType(nDisplayType) {
  setWindowTitle(QStringLiteral("偏移校准"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Nothing, kiv::WindowKey::Cancel});
  m_pList = new KBRows({.nDeviceType = kDeviceType, .pPort = pPort, .strModel = strModel, .nAddress = nAddress,
                        .nChannels = nChannels, .pParams = pRecords});
  m_pList->PassKeysToWindow();
  m_pList->Create(CDlgKBList::IDD, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pList);
  m_pList->show();
}

// The list waits for a worker already started before its rows go.
CQMR3444KB::~CQMR3444KB() = default;
