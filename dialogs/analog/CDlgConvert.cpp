/*
 * Lets the user view and change a module-wide conversion setting, using channel 0's record to fill
 * the controls and copying accepted values to all channel records. Create builds the controls and
 * must run before the handlers, which use them. A set writes the mode first and the other three
 * settings after it; a get collects the registers on a worker and hands the result to
 * ShowConversion. Both paths pass the mode through ApplyMode, which ties it to the channels'
 * display formats, and finish by telling the live rows.
 */
#include "dialogs/analog/CDlgConvert.h"

#include "core/CQMR8642K_RS485.h"
#include "core/DataUnit.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CAIFloatList.h"
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/RecordReads.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace dlg_convert {

// A text's position in these three arrays is the code written to its register, so the order must
// stay: choosing the third mode writes 2.
constexpr const char* kModes[] = {"不使能", "工程值上下限使能", "KB值换算使能"};
constexpr const char* kTypes[] = {"uint", "int", "ulong", "long", "float"};
constexpr const char* kOrders[] = {"big-endian", "little-endian", "big-endian_byte_swap", "lit-endian_byte_swap"};
constexpr int kComboW = 100;  // dialog units
// The labels and controls that follow the mode.
constexpr int kConversionIds[] = {2703, CDlgConvert::IDC_TYPE, 2702, CDlgConvert::IDC_ORDER, 2297,
                                  CDlgConvert::IDC_MULTIPLIER};

// Takes a row of kTypes: 2 (ulong) gives true, 1 (int) gives false, and so does a negative result
// for no selection.
bool HasByteOrder(int type) { return type > 1; }  // the 32-bit types and float

}  // namespace dlg_convert
}  // namespace

// The records and formats stay the caller's: they are used through its pointers, must outlive this
// widget and need at least one entry, since entry 0 is read unconditionally. The clamp keeps
// channel indexes inside the fixed-size arrays.
CDlgConvert::CDlgConvert(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                         SAnalogChannelParam* pParams, CAIDlg* const* pLiveRows, SChannelFormat* pFormats,
                         QWidget* parent)
    : QWidget(parent),
      m_pPort(pPort),
      m_strModel(strModel),
      m_nAddress(nAddress),
      m_nChannels(std::clamp(nChannels, 1, kiv::analog::kListChannels)),
      m_pParams(pParams),
      m_pFormats(pFormats),
      m_Get(this, {IDC_SET, IDC_GET}, &ReadConversion, [this](const QString& text) { Log(text); },
            [this](const Conversion& read) { ShowConversion(read); }) {
  kiv::markDialogRoot(this);
  // Without pLiveRows the entries stay null, and NotifyLiveRows skips those.
  for (int ch = 0; pLiveRows && ch < m_nChannels; ++ch) m_pLiveRows[ch] = pLiveRows[ch];
}

int32_t CDlgConvert::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

void CDlgConvert::Log(const QString& text) const { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); }

bool CDlgConvert::Create(unsigned, QWidget* parent) {
  using namespace dlg_convert;
  if (parent) setParent(parent);
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  auto combo = [this](int id, std::initializer_list<const char*> items) {
    auto* c = kiv::makeControl<QComboBox>(id, this);
    c->setMinimumWidth(kiv::dluX(font(), kComboW));
    for (const char* t : items) kiv::addComboItem(c, QString::fromUtf8(t));
    return c;
  };
  // Filled further down, because the number of modes depends on the model.
  m_pMode = combo(IDC_MODE, {});
  m_pType = combo(IDC_TYPE, {kTypes[0], kTypes[1], kTypes[2], kTypes[3], kTypes[4]});
  m_pOrder = combo(IDC_ORDER, {kOrders[0], kOrders[1], kOrders[2], kOrders[3]});
  m_pMultiplier = kiv::form::edit(IDC_MULTIPLIER, this, kComboW);
  const struct {
    int id;
    const char* text;
    QWidget* control;
  } rows[] = {{2704, "换算使能", m_pMode}, {2703, "数据类型", m_pType}, {2702, "字节顺序", m_pOrder}, {2297, "倍率", m_pMultiplier}};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(kiv::makeControl<QLabel>(rows[i].id, QString::fromUtf8(rows[i].text), this), i, 0);
    grid->addWidget(rows[i].control, i, 1);
  }
  grid->setColumnStretch(2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(kiv::form::button(IDC_SET, QStringLiteral("设置"), this));
  buttons->addWidget(kiv::form::button(IDC_GET, QStringLiteral("获取"), this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->addStretch(1);
  for (int id : {2704, int(IDC_MODE)}) kiv::enableItem(this, id, false);
  EnableConversionControls(false);
  // activated fires for a choice by the user and not for a selection set by code, so ShowMode and
  // ShowChannel0 can fill the combos without running these handlers.
  connect(m_pMode, &QComboBox::activated, this, [this] { OnCbnSelchangeMode(); });
  connect(m_pType, &QComboBox::activated, this, [this] { OnCbnSelchangeDataType(); });
  kiv::onClicked(this, IDC_SET, [this] { OnBnClickedSet(); });
  kiv::onClicked(this, IDC_GET, [this] { OnBnClickedGet(); });

  // OnInitDialog
  const SAnalogChannelParam& p = m_pParams[0];
  // Returning here leaves the mode combo without rows, so a set finds no selection and writes
  // nothing.
  if (p.bConvert != 1) return true;  // everything stays disabled
  // With 2 the K/B mode gets no row: only codes 0 and 1 can be chosen.
  const int modes = kiv::analog::IsModel(m_strModel, "QMR-3362H") ? 2 : 3;
  for (int i = 0; i < modes; ++i) kiv::addComboItem(m_pMode, QString::fromUtf8(kModes[i]));
  for (int id : {2704, int(IDC_MODE)}) kiv::enableItem(this, id, true);
  ShowMode();
  ShowChannel0();
  return true;
}

void CDlgConvert::EnableConversionControls(bool enable) {
  using namespace dlg_convert;
  for (int id : kConversionIds) kiv::enableItem(this, id, enable);
  // Has to follow the loop, which has just switched the byte order combo together with the rest.
  // The type comes from the record, not from the combo: a stored 1 (int) disables the order again,
  // a stored 4 (float) leaves it enabled.
  if (enable) m_pOrder->setEnabled(HasByteOrder(m_pParams[0].wDataType));
}

// A mode never read selects nothing, and its settings wait for a mode to be chosen.
void CDlgConvert::ShowMode() {
  using R = SAnalogChannelParam;
  const kiv::ReadValue<int> mode = kiv::analog::KnownRead<&R::wConvertMode>(m_pParams[0]).Map([](uint16_t m) { return int(m); });
  kiv::ShowRead(m_pMode, mode);
  // A mode without a value counts as 0 here, which disables the conversion controls.
  EnableConversionControls(mode.ValueOr(0) != 0);
}

// Channel 0's settings as the module gave them (a code the combo has no row for selects none).
void CDlgConvert::ShowChannel0() {
  using R = SAnalogChannelParam;
  using kiv::analog::KnownRead;
  const R& p = m_pParams[0];
  const auto row = [](uint16_t code) { return int(code); };
  kiv::ShowRead(m_pType, KnownRead<&R::wDataType>(p).Map(row));
  kiv::ShowRead(m_pOrder, KnownRead<&R::wByteOrder>(p).Map(row));
  kiv::ShowRead(this, IDC_MULTIPLIER,
                KnownRead<&R::fMultiplier>(p).Map([](float m) { return QString::asprintf("%.2f", double(m)); }));
}

// Changes the form alone; the module and the records keep their mode until a set.
void CDlgConvert::OnCbnSelchangeMode() {
  const int mode = kiv::comboSelection(m_pMode);
  // K/B support is judged by channel 0. On refusal ShowMode puts the combo back on the recorded
  // mode.
  if (mode == 2 && m_pParams[0].bKB == 0) {
    kiv::appMessageBox(this, QStringLiteral("本产品不支持KB值换算使能"));
    ShowMode();
    return;
  }
  // Entries not yet set are replaced by the recorded ones. That also brings the type combo back to
  // the type by which the byte order was just enabled or disabled.
  EnableConversionControls(mode != 0);
  ShowChannel0();
}

void CDlgConvert::OnCbnSelchangeDataType() {
  using namespace dlg_convert;
  // Asks the combo rather than the record, since the new type has not been written yet.
  m_pOrder->setEnabled(HasByteOrder(kiv::comboSelection(m_pType)));
}

// Keeps each channel's format across a conversion. With format 3, going from mode 0 to 1 saves 3
// and shows raw codes; going from 1 to 2 saves nothing, as the raw format would replace the 3;
// going back to 0 restores 3.
void CDlgConvert::ApplyMode(uint16_t mode) {
  for (int ch = 0; ch < m_nChannels; ++ch) {
    SAnalogChannelParam& p = m_pParams[ch];
    // Must come before Take, which overwrites the old mode tested here.
    if (p.wConvertMode == 0) m_nSavedFormat[ch] = m_pFormats[ch].nFormat;
    kiv::known::Take<&SAnalogChannelParam::wConvertMode>(p, mode);
    m_pFormats[ch].nFormat = mode != 0 ? kiv::analog::kShowRaw : m_nSavedFormat[ch];
  }
}

void CDlgConvert::NotifyLiveRows() const {
  for (int ch = 0; ch < m_nChannels; ++ch)
    if (m_pLiveRows[ch]) kiv::sendMessage(m_pLiveRows[ch], WM_VALUES_READ, 0, 0);
}

void CDlgConvert::OnBnClickedSet() {
  using namespace dlg_convert;
  // A running read later stores its result in the same records, so it could put back values from
  // before this set.
  if (IsReading()) return;
  const int selected = kiv::comboSelection(m_pMode);
  if (selected < 0) return;
  const uint16_t mode = uint16_t(selected);
  // A multiplier past 32-bit floating point (or "inf") is no number the module can hold. An empty
  // edit of a multiplier never read is no entry: it is left as the module holds it.
  using R = SAnalogChannelParam;
  const QString text = m_pMultiplier->text().trimmed();
  const bool multiplierEntered = !text.isEmpty() || kiv::known::Is<&R::fMultiplier>(m_pParams[0]);
  const std::optional<float> typed = kiv::analog::ParseStoredFloat(text);
  // The 0 is a filler that is not sent: an entered text that fails to parse returns below when a
  // mode is on, and a missing entry skips the write.
  const float multiplier = typed.value_or(0);
  if (mode != 0 && multiplierEntered && !typed) {
    kiv::analog::CheckStoredFloat(this, text);  // its box names the range; nothing is written
    return;
  }
  // The mode goes first, and its failure ends the set. The later writes are independent: one that
  // fails is logged, the next is still tried, and the records take just the values whose write
  // succeeded.
  const int32_t h = Handle();
  if (!QMR8642K_WriteMultiRegsUInt16(h, m_nAddress, kModeRegister, 1, &mode)) {
    Log(QStringLiteral("设置量程换算使能失败"));
    // The module keeps its mode, and nothing else was written: all four back on what it holds.
    ShowMode();
    ShowChannel0();
    return;
  }
  ApplyMode(mode);
  if (mode != 0) {
    using kiv::known::Take;
    // The order is written whenever a row is selected, even for a 16-bit type whose order combo is
    // disabled.
    EnableConversionControls(true);
    // A setting neither read nor chosen is not written (it would be 0).
    const int order = kiv::comboSelection(m_pOrder), type = kiv::comboSelection(m_pType);
    if (order < 0) {
      Log(QStringLiteral("字节顺序未读取也未输入,未设置"));
    } else if (const uint16_t w = uint16_t(order); QMR8642K_WriteMultiRegsUInt16(h, m_nAddress, kOrderRegister, 1, &w)) {
      for (int ch = 0; ch < m_nChannels; ++ch) Take<&R::wByteOrder>(m_pParams[ch], w);
    } else {
      Log(QStringLiteral("设置字节顺序失败"));
    }
    if (type < 0) {
      Log(QStringLiteral("换算数据类型未读取也未输入,未设置"));
    } else if (const uint16_t w = uint16_t(type); QMR8642K_WriteMultiRegsUInt16(h, m_nAddress, kTypeRegister, 1, &w)) {
      for (int ch = 0; ch < m_nChannels; ++ch) Take<&R::wDataType>(m_pParams[ch], w);
    } else {
      Log(QStringLiteral("设置换算数据类型失败"));
    }
    if (!multiplierEntered)
      Log(QStringLiteral("倍率未读取也未输入,未设置"));
    else if (QMR8642K_WriteMultiRegsFloat32(h, m_nAddress, kMultiplierRegister, 1, &multiplier))
      for (int ch = 0; ch < m_nChannels; ++ch) Take<&R::fMultiplier>(m_pParams[ch], multiplier);
    else
      Log(QStringLiteral("设置倍率失败"));
    ShowChannel0();  // what the module took, or holds where it refused
    // Repeated because the call above judged by the type held before the write. Changing int to
    // float, it saw 1 and disabled the order; now the record holds 4 and enables it. If the type
    // was refused, the old one decides.
    m_pOrder->setEnabled(HasByteOrder(m_pParams[0].wDataType));
  } else {
    // Switching conversion off writes the mode register alone; type, order and multiplier keep
    // their values.
    EnableConversionControls(false);
  }
  NotifyLiveRows();
}

// The four reads go to a worker; the window stays usable, and 设置 and 获取 wait for them.
void CDlgConvert::OnBnClickedGet() { m_Get.start({Handle(), m_nAddress}); }

// Runs on the worker, so it is static and works from the job's copies of handle and address,
// touching no widget or record.
CDlgConvert::Conversion CDlgConvert::ReadConversion(const GetJob& job, kiv::WorkerCycle& cycle) {
  Conversion r;
  // A failed read reports its text and leaves its field empty, which keeps it apart from a value
  // of 0 that was really read.
  const auto word = [&](int reg, std::optional<uint16_t>& out, const char* failure) {
    uint16_t value = 0;
    if (QMR8642K_ReadMultiRegsUInt16(job.handle, job.address, reg, 1, &value)) out = value;
    else cycle.fail(QString::fromUtf8(failure));
  };
  word(kModeRegister, r.mode, "读取换算使能失败");
  word(kTypeRegister, r.type, "读取换算数据类型失败");
  word(kOrderRegister, r.order, "读取字节顺序失败");
  float multiplier = 0;
  if (QMR8642K_ReadMultiRegsFloat32(job.handle, job.address, kMultiplierRegister, 1, &multiplier)) r.multiplier = multiplier;
  else cycle.fail(QStringLiteral("读取倍率系数失败"));
  return r;
}

void CDlgConvert::ShowConversion(const Conversion& read) {
  for (int ch = 0; ch < m_nChannels; ++ch) {
    using R = SAnalogChannelParam;
    using kiv::known::Take;
    SAnalogChannelParam& p = m_pParams[ch];
    // Empty fields are skipped, so a partly failed read leaves the records' earlier values in
    // place.
    if (read.type) Take<&R::wDataType>(p, *read.type);
    if (read.order) Take<&R::wByteOrder>(p, *read.order);
    if (read.multiplier) Take<&R::fMultiplier>(p, *read.multiplier);
  }
  // Goes through ApplyMode instead of a plain Take, so that a mode changed on the module also
  // saves or restores the formats.
  if (read.mode) ApplyMode(*read.mode);
  // Follows the loop because it enables the byte order by the type just stored.
  ShowMode();
  ShowChannel0();
  NotifyLiveRows();
}
