#include "pages/analog_in_2/CQMR3575H.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/WindowFailure.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

using namespace kiv::analog_in_2;

namespace {
// The module's sample-rate code is the combo's index + 4.
constexpr int32_t kSampleRateCodeOffset = 4;
constexpr const char* kSampleRates[] = {"500 Hz", "1 KHz", "2 KHz"};
constexpr int kRS232 = 1;
constexpr int kModeRows = 2;  // either variant's mode combo: codes 0 and 1
}  // namespace

CQMR3575H::CQMR3575H(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CAveragingAIPage(kModel3575H, row, nComPort, nAddress) {
  m_nDeviceType = 0x2575;  // the AI panel's type
}

void CQMR3575H::CreateExtraControls(QWidget* outer, QHBoxLayout* row) {
  QHBoxLayout* line = ExtraRowBox(outer, row);
  QWidget* box = line->parentWidget();
  line->addWidget(new QLabel(QStringLiteral("采样率"), box));
  auto* rate = kiv::makeControl<QComboBox>(IDC_SAMPLE_RATE, box);
  for (const char* text : kSampleRates) rate->addItem(QString::fromUtf8(text));
  line->addWidget(rate);
  line->addSpacing(kiv::dluX(box->font(), kExtraGapW));
  line->addWidget(kiv::makeControl<QLabel>(IDC_MODE_LABEL, QStringLiteral("通讯模式"), box));
  line->addWidget(kiv::makeControl<QComboBox>(IDC_COMM_MODE, box));
  connect(rate, &QComboBox::activated, this, [this] { OnCbnSelchangeSampleRate(); });
  connect(kiv::comboItem(this, IDC_COMM_MODE), &QComboBox::activated, this, [this] { OnCbnSelchangeCommMode(); });
}

// The sample rate ("读取采样速率失败!", logged once the variant is known), the identity, the HV's interface mode, the safe time, then
// the mode of either variant; the mode shown is the last one read.
COneTemplatePage::StartStep CQMR3575H::StartReads() {
  return [this](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    SStart start;
    int32_t rate = 0;
    start.rate = kiv::FromCall(QMR8642K_GetDevSampleRate(s.handle, s.address, &rate), rate);
    StartRead r;
    if (!cycle.stopping()) ReadIdentityInto(s, r);
    const auto readMode = [&] {
      int32_t mode = 0;
      if (!cycle.stopping()) start.mode = start.mode.Refreshed(kiv::FromCall(QMR8642K_GetCommunicationMode(s.handle, s.address, &mode), mode));
    };
    start.suffix = r.identity.Map([](const kiv::one_template::SIdentity& i) { return i.modelSuffix; });
    if (start.suffix != kiv::ReadOf(int32_t(kSuffixHC))) readMode();  // also with no identity
    if (!cycle.stopping()) ReadSafeTimeInto(s, r);
    readMode();
    r.more = [this, start] { ShowStart(start); };  // run by the page itself on the UI thread
    return r;
  };
}

// The variant, fixed for the page's life: HC by its suffix, anything else (also no identity) HV.
// A rate or mode not read shows no selection.
void CQMR3575H::ShowStart(const SStart& start) {
  const int32_t suffix = start.suffix.ValueOr(0);  // no identity: the HV variant
  m_bHC = suffix == kSuffixHC;
  const SOneChannelVariant& v = OneChannelVariant(suffix);
  m_strModel = QString::fromUtf8(v.model);  // names every row of the page from here on
  if (!start.rate) Log(QStringLiteral("读取采样速率失败!"));
  if (!start.suffix) Log(QStringLiteral("获取设备信息失败"));
  if (!start.mode) Log(QStringLiteral("读取通讯模式失败"));
  kiv::setItemText(this, m_Model.ids.caption, QString::fromUtf8(v.caption));
  m_nWaveRawMax = v.waveRawMax;
  m_nFullScale = v.fullScale;
  m_Ranges.clear();
  for (const SRangeItem& item : v.ranges) m_Ranges.push_back({QString::fromUtf8(item.name), item.code});
  if (v.modeLabel) kiv::setItemText(this, IDC_MODE_LABEL, QString::fromUtf8(v.modeLabel));
  QComboBox* mode = kiv::comboItem(this, IDC_COMM_MODE);
  for (const char* text : v.modeItems) mode->addItem(QString::fromUtf8(text));
  ShowRate(start.rate);
  m_CommMode = start.mode;
  ShowCommMode();
}

// A rate the combo has no row for shows none, and is asked again.
void CQMR3575H::ShowRate(const kiv::ReadValue<int32_t>& rate) {
  m_RateIndex = rate.Map([](int32_t code) {
    const int index = code - kSampleRateCodeOffset;
    return index >= 0 && index < int(std::size(kSampleRates)) ? kiv::ReadOf(index) : kiv::ReadValue<int>();
  });
  kiv::ShowRead(this, IDC_SAMPLE_RATE, m_RateIndex);
}

// A mode code the combo has no row for shows none (not RS485).
void CQMR3575H::ShowCommMode() {
  kiv::ShowRead(this, IDC_COMM_MODE, m_CommMode.Map([](int32_t code) { return code >= 0 && code < kModeRows ? int(code) : -1; }));
}

COneTemplatePage::StartStep CQMR3575H::AgainReads() const {
  StartStep base = COneTemplatePage::AgainReads();
  const bool rate = !m_RateIndex, mode = !m_CommMode;
  if (!rate && !mode) return base;
  auto* page = const_cast<CQMR3575H*>(this);  // the worker ends before the page does
  return [base, rate, mode, page](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    StartRead r = base ? base(s, cycle) : StartRead();
    SStart again;
    int32_t code = 0;
    if (rate && !cycle.stopping()) again.rate = kiv::FromCall(QMR8642K_GetDevSampleRate(s.handle, s.address, &code), code);
    if (mode && !cycle.stopping())
      again.mode = kiv::FromCall(QMR8642K_GetCommunicationMode(s.handle, s.address, &code), code);
    r.more = [page, rate, mode, again] { page->ShowAgainStart(rate, mode, again); };
    return r;
  };
}

void CQMR3575H::ShowAgainStart(bool rate, bool mode, const SStart& again) {
  if (rate) {
    if (!again.rate) Log(QStringLiteral("读取采样速率失败!"));
    ShowRate(again.rate);
  }
  if (!mode) return;
  if (!again.mode) Log(QStringLiteral("读取通讯模式失败"));
  m_CommMode = m_CommMode.Refreshed(again.mode);
  ShowCommMode();
}

void CQMR3575H::LockChannelControls(bool locked) {
  CAveragingAIPage::LockChannelControls(locked);
  kiv::enableItem(this, IDC_SAMPLE_RATE, !locked);
  kiv::enableItem(this, IDC_COMM_MODE, !locked);
}

void CQMR3575H::OnCbnSelchangeSampleRate() {
  if (!m_pDialogAI) return;
  const int index = kiv::comboSelection(kiv::comboItem(this, IDC_SAMPLE_RATE));
  if (index < 0) return;
  // A refused rate puts the combo back on the module's.
  if (!QMR8642K_SetDevSampleRate(Handle(), m_nAddress, index + kSampleRateCodeOffset)) {
    Log(QStringLiteral("设置采样速率失败"));
    kiv::ShowRead(this, IDC_SAMPLE_RATE, m_RateIndex);
    return;
  }
  m_RateIndex = kiv::ReadOf(index);
}

// A failed switch puts the combo back on the mode the module keeps.
void CQMR3575H::OnCbnSelchangeCommMode() {
  if (!m_pDialogAI) return;
  const int32_t chosen = kiv::comboSelection(kiv::comboItem(this, IDC_COMM_MODE));
  if (chosen < 0) return;
  if (m_bHC) {
    if (QMR8642K_AD_AutoUpload(Handle(), m_nAddress, chosen)) {
      m_CommMode = kiv::ReadOf(chosen);
      return;
    }
    kiv::LogWindowFailure(this, QStringLiteral("修改主动上传使能状态失败"));  // a row beside the box
    kiv::appMessageBox(this, QStringLiteral("修改主动上传使能状态失败"), kiv::MB_OK);
  } else {
    if (QMR8642K_SetCommunicationMode(Handle(), m_nAddress, chosen)) {
      m_CommMode = kiv::ReadOf(chosen);
      if (chosen == kRS232)
        kiv::appMessageBox(this, QStringLiteral("模块通讯模式已经修改为RS232，RS485模式将进入主动上传模式，"
                                          "当前界面将不能操作模块，且当前端口其他模块会通讯异常"),
                           kiv::MB_OK);
      return;
    }
    kiv::LogWindowFailure(this, QStringLiteral("设置模块通讯模式失败"));  // a row beside the box
    kiv::appMessageBox(this, QStringLiteral("设置模块通讯模式失败"), kiv::MB_OK);
  }
  ShowCommMode();  // the module's mode, none while it is not known
}
