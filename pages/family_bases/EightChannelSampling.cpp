// The sampling modules' part of the eight-channel page: start-up reads, value reads, conversion,
// the safe-communication mode and sample-rate combos, and ranges written one channel at a time.
#include "pages/family_bases/EightChannelSampling.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeCommSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>

#include <optional>

namespace kiv::eight_channel {

namespace {
namespace eight_channel_sampling {

constexpr int32_t kFirstRateCode = 4;  // "10Hz"; "100Hz" is 5
// Must equal the number of items BuildSamplingRows puts into the rate combo; TakeSampling uses it
// to reject codes without an item.
constexpr int kRateItems = 2;

// The safe-communication time, the mode and the sample rate as the row has them.
void ReadSamplingModule(const SParamSnapshot& s, const SSamplingRow& row, SParamResult& r) {
  SSamplingParams& p = r.sampling;
  if (row.safeModeCombo) {
    // Failure texts are gathered in r.logs and not written to the page, because this runs on the
    // worker thread.
    p.safeMode = kiv::ReadValue<int32_t>::FromOptional(
        kiv::ReadSafeMode(s.handle, s.address, [&r](const QString& text) { r.logs << text; }, "获取安全通信模式失败!"));
  }
  int32_t time = 0;
  // A sampling row must have its safeTime set, since it is dereferenced here without a check.
  r.safeTime = kiv::FromCall(kiv::ReadSafeTime(s.handle, s.address, *row.safeTime, &time), time);
  // An unread time leaves the edit empty (0 would read as "disabled").
  if (!r.safeTime) r.logs << QStringLiteral("获取安全通信时间失败!");
  if (row.sampleRateCombo) {
    int32_t rate = 0;
    p.sampleRate = kiv::FromCall(QMR8642K_GetDevSampleRate(s.handle, s.address, &rate), rate);
    if (!p.sampleRate) r.logs << QStringLiteral("读取采样率失败");
  }
}

}  // namespace eight_channel_sampling
}  // namespace

// Requires m.sampling to be set and at most kEightChannels channels, the size of the local arrays.
// A failed read logs its text and leaves its setting unread, and the remaining reads still run.
void ReadSamplingParams(const SParamSnapshot& s, SParamResult& r) {
  using namespace eight_channel_sampling;
  const SEightChannelModel& m = *s.model;
  ReadSamplingModule(s, *m.sampling, r);
  // The module calls take an inclusive last channel, so four channels mean 0 to 3.
  const int last = s.channels - 1;
  std::array<int32_t, kEightChannels> flags{};
  const int32_t enablesRead = QMR8642K_AIGetChanEn(s.handle, s.address, flags.data(), 0, last, 2);
  std::array<uint8_t, kEightChannels> enables{};
  // Any non-zero flag becomes 1, the form the page's enables have.
  for (int ch = 0; ch < s.channels; ++ch) enables[size_t(ch)] = flags[size_t(ch)] ? 1 : 0;
  r.enables = kiv::FromCall(enablesRead, enables);
  if (!r.enables) r.logs << QStringLiteral("获取通道使能状态失败!");
  if (m.channelCalls == ChannelCalls::AMMRanges) {
    // One call per channel: a failure leaves that channel unread and logs one text, while the
    // others keep their codes.
    for (int ch = 0; ch < s.channels; ++ch) {
      int32_t code = 0;
      r.ranges[size_t(ch)] = kiv::FromCall(QMR8642K_AMM_AD_GetInputRange(s.handle, s.address, &code, ch), code);
      if (!r.ranges[size_t(ch)]) r.logs << QStringLiteral("获取通道量程失败!");
    }
    return;
  }
  std::array<int32_t, kEightChannels> codes{};
  const int32_t rangesRead = QMR8642K_AIGetRng(s.handle, s.address, codes.data(), 0, last, 2);
  // One call covers the channels, so its result decides for them together and a failure is logged
  // once.
  for (int ch = 0; ch < s.channels; ++ch) r.ranges[size_t(ch)] = kiv::FromCall(rangesRead, codes[size_t(ch)]);
  if (!rangesRead) r.logs << QStringLiteral("获取通道量程失败!");
}

// Reads eight values whatever the model's channel count, so codes must have room for eight.
bool ReadSamplingValues(int32_t handle, int32_t address, const SSamplingRow& row, int32_t* codes) {
  if (row.read == SamplingRead::Values) return QMR8642K_AIGetVal(handle, address, codes, 0, kEightChannels - 1, 2) != 0;
  // Two registers a value from input register 0.
  return QMR8642K_AIGetVal_Addr(handle, address, 0, codes, kEightChannels, 3) != 0;
}

// Unlike ConvertSample on other rows, an unknown display type here returns true with an empty text
// and the value untouched.
bool ConvertSampling(const SSamplingRow& row, const SChannelShow& show, int32_t raw, float& value, QString& text) {
  switch (show.showType) {
    case kShowEngineering:
      // The row's engineering function is called without a null check, so a sampling row has to
      // provide one.
      value = row.engineering(show.range, raw);
      break;
    case kShowCustom:
      // Raw 0 gives min and raw equal to customSpan gives max; limits 0 and 100 with customSpan
      // 1000 turn raw 250 into 25. A negative raw lands on the far side of min. customSpan must
      // not be zero.
      value = float(double(show.min) + (double(show.max) - double(show.min)) * double(raw) / row.customSpan);
      break;
    case kShowRaw:
      text = QString::number(raw);
      return true;
    default:
      text.clear();
      return true;
  }
  text = QString::asprintf(row.valueFormat, double(value));
  return true;
}

}  // namespace kiv::eight_channel

// Adds the combos the row asks for and returns the next free grid row, so the caller can go on
// below them. The safe-time row is placed here just for a model with a mode combo, inside the same
// box.
int CEightChannelAIPage::BuildSamplingRows(QWidget* group, QGridLayout* grid, int row) {
  const kiv::eight_channel::SSamplingRow& s = *m_Model.sampling;
  // The row counter is taken by reference and moves on with each combo. An item's position carries
  // meaning: it is the mode itself, or the rate code less kFirstRateCode.
  const auto addCombo = [](QWidget* parent, QGridLayout* to, int& at, int id, const QString& caption,
                           std::initializer_list<const char*> items) {
    auto* combo = kiv::makeControl<QComboBox>(id, parent);
    for (const char* text : items) kiv::addComboItem(combo, QString::fromUtf8(text));
    combo->setEnabled(false);  // until the start-up read is shown
    kiv::form::labelledRow(to, at++, caption, {combo});
  };
  if (s.safeModeCombo) {
    auto* box = new QGroupBox(QStringLiteral("安全通信参数"), group);
    auto* inner = new QGridLayout(box);
    int at = 0;
    kiv::safeTimeRow(inner, at, box, kiv::eight_channel::SafeTimeRowOf(m_Model), &at);
    addCombo(box, inner, at, s.safeModeCombo, QStringLiteral("安全通信模式"), {"超时后复位", "超时后输出安全状态"});
    inner->setColumnStretch(1, 1);
    grid->addWidget(box, row++, 0, 1, 2);
  }
  if (s.sampleRateCombo) addCombo(group, grid, row, s.sampleRateCombo, QStringLiteral("采样率"), {"10Hz", "100Hz"});
  return row;
}

// The activated signal comes from a user's choice and not from a selection set in code, so showing
// a read value does not write it back to the module.
void CEightChannelAIPage::ConnectSampling() {
  const kiv::eight_channel::SSamplingRow& s = *m_Model.sampling;
  if (s.safeModeCombo)
    connect(kiv::comboItem(this, s.safeModeCombo), &QComboBox::activated, this, [this] { OnCbnSelchangeSafeMode(); });
  if (s.sampleRateCombo)
    connect(kiv::comboItem(this, s.sampleRateCombo), &QComboBox::activated, this, [this] { OnCbnSelchangeSampleRate(); });
}

void CEightChannelAIPage::TakeSampling(const kiv::eight_channel::SSamplingParams& p) {
  using namespace kiv::eight_channel::eight_channel_sampling;
  const kiv::eight_channel::SSamplingRow& s = *m_Model.sampling;
  if (s.safeModeCombo) {
    m_SafeMode = m_SafeMode.Refreshed(p.safeMode);
    kiv::ShowRead(this, s.safeModeCombo, m_SafeMode.Map([](int32_t mode) { return int(mode); }));
    // Enabled even when the mode was not read, so that the user can still set one; the rate combo
    // below needs a read value first.
    kiv::enableItem(this, s.safeModeCombo, true);
  }
  if (s.sampleRateCombo) {
    // A module without the rate keeps the combo disabled; a rate read before stays.
    // A code the combo has no row for selects none.
    m_SampleRateItem = m_SampleRateItem.Refreshed(p.sampleRate.Map([](int32_t code) {
      // Code 5 gives item 1, and code 6 gives 2, which is past the last item and becomes -1. That
      // -1 still counts as read, so the combo is enabled with nothing selected.
      const int item = code - kFirstRateCode;
      return item >= 0 && item < kRateItems ? item : -1;
    }));
    kiv::ShowRead(this, s.sampleRateCombo, m_SampleRateItem);
    kiv::enableItem(this, s.sampleRateCombo, m_SampleRateItem.IsRead());
  }
}

void CEightChannelAIPage::OnCbnSelchangeSafeMode() {
  QComboBox* combo = kiv::comboItem(this, m_Model.sampling->safeModeCombo);
  const int32_t mode = kiv::comboSelection(combo);
  const auto log = [this](const QString& text) { Log(text); };
  if (mode < 0) {
    log(QStringLiteral("设置安全通信模式失败!"));
  } else if (kiv::WriteSafeMode(Handle(), m_nAddress, mode, log, "设置安全通信模式失败!")) {
    // Held only once the module has accepted it, since a later refusal puts the combo back to this
    // mode.
    m_SafeMode = kiv::ReadOf(mode);
    return;
  }
  kiv::ShowRead(combo, m_SafeMode.Map([](int32_t held) { return int(held); }));  // back to the mode the module keeps
}

void CEightChannelAIPage::OnCbnSelchangeSampleRate() {
  using namespace kiv::eight_channel::eight_channel_sampling;
  QComboBox* combo = kiv::comboItem(this, m_Model.sampling->sampleRateCombo);
  const int item = kiv::comboSelection(combo);
  if (item < 0) return;
  // The combo's item is shifted to the module's code: item 1, "100Hz", is written as 5.
  if (QMR8642K_SetDevSampleRate(Handle(), m_nAddress, item + kFirstRateCode) != 0) {
    m_SampleRateItem = kiv::ReadOf(item);
    return;
  }
  Log(QStringLiteral("不支持设置采样率"));
  kiv::ShowRead(combo, m_SampleRateItem);  // back to the rate the module keeps
}

// Used for AMMRanges rows, whose ranges are written channel by channel. A refusal is logged and
// the loop goes on, so the channels can end up on different ranges.
void CEightChannelAIPage::CopyRangeByChannel(int32_t code) {
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    if (WriteRange(ch, code)) {
      // Compared before m_Ranges takes the new code; afterwards the two would be equal and the old
      // reading would stay on display.
      if (kiv::ReadOf(code) != m_Ranges[size_t(ch)]) ForgetValue(ch);
      m_Ranges[size_t(ch)] = kiv::ReadOf(code);
    } else {
      Log(QString::fromUtf8(m_Model.copyRangeFailure));
    }
    ShowRangeBox(ch);  // a refused channel shows the range it keeps
  }
  // ChannelCount() as the channel number stands for the whole page in OnFormatChanged.
  OnFormatChanged(nullptr, ChannelCount());
}

// Updates m_Ranges for the accepted channels and adds one text to refused for each refusal. Boxes,
// units and the waveform axis are not refreshed here.
void CEightChannelAIPage::ImportRangesByChannel(const Channels<kiv::ReadValue<int32_t>>& codes, QStringList& refused) {
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    const size_t i = size_t(ch);
    if (!codes[i]) continue;  // neither read nor in the file: nothing to write
    if (WriteRange(ch, codes[i].Value())) m_Ranges[i] = kiv::ReadOf(codes[i].Value());
    else refused << QStringLiteral("导入AI量程参数失败");
  }
}
