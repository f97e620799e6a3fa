// The AI panels' settings file: one "Channel%d" section per channel, keys in a fixed order.
#include "dialogs/analog/CAIPanel.h"

#include "dialogs/digital/ChannelIni.h"
#include "pages/base/ImportedValue.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QFile>

#include <cfloat>
#include <optional>

namespace {
namespace ai_settings_file {

QString section(int n) { return QStringLiteral("Channel%1").arg(n); }
const QString kEnable = QStringLiteral("ChannelEnable");
const QString kRange = QStringLiteral("SampleRange");
const QString kShowType = QStringLiteral("ShowType");
const QString kUnit = QStringLiteral("Unit");
const QString kMax = QStringLiteral("MaxValue");
const QString kMin = QStringLiteral("MinValue");
constexpr int kNoEnable = 255;  // "ChannelEnable" missing: the channel's box is not the user's

}  // namespace ai_settings_file
}  // namespace

void CAIPanel::OnBnClickedExport() {
  kiv::FileDialogOptions o;
  o.defaultExt = QStringLiteral("ini");
  o.fileName = m_strModel + QStringLiteral(".ini");
  o.filter = QStringLiteral("abc(*.ini)|*.ini");
  o.overwritePrompt = true;
  const QString path = kiv::saveFileName(this, o);
  if (!path.isEmpty()) SaveChannelIni(path);
}

bool CAIPanel::SaveChannelIni(const QString& path) {
  using namespace ai_settings_file;
  // The file holds the module's settings: one it never gave is not written as if it had.
  for (int n = 0; n < m_nChannelCount; ++n)
    if (!EnableKnown(n) || !IsRangeKnown(n)) {
      LogFailure(QStringLiteral("导出配置文件失败"));
      return false;
    }
  QFile::remove(path);  // sections of channels this panel lacks go too
  kiv::Profile ini(path);
  bool ok = true;
  for (int n = 0; n < m_nChannelCount; ++n) {
    const QString s = section(n);
    // Every enable but a fixed one, also while the boxes are locked for acquiring.
    if (!m_Family.fixedOn) ok = ini.writeInt(s, kEnable, Enable(n).Value()) && ok;
    ok = ini.writeInt(s, kRange, RangeCode(n).Value()) && ok;
    ok = ini.writeInt(s, kShowType, m_nShowType[n]) && ok;
    if (m_nShowType[n] != kiv::analog::kShowCustom) continue;
    ok = ini.writeString(s, kUnit, m_strUnit[n]) && ok;
    ok = ini.writeString(s, kMax, QString::asprintf("%0.3f", double(m_fMax[n]))) && ok;
    ok = ini.writeString(s, kMin, QString::asprintf("%0.3f", double(m_fMin[n]))) && ok;
  }
  return ok;
}

void CAIPanel::OnBnClickedImport() {
  kiv::FileDialogOptions o;
  o.defaultExt = QStringLiteral("ini");
  o.fileName = m_strModel + QStringLiteral(".ini");
  o.filter = QStringLiteral("配置文件(*.ini)|*.ini");
  const QString path = kiv::openFileName(this, o);
  if (!path.isEmpty()) LoadChannelIni(path);
}

bool CAIPanel::LoadChannelIni(const QString& path) {
  using namespace ai_settings_file;
  if (!QFile::exists(path)) {
    kiv::messageBox(this, QStringLiteral("配置文件加载失败!"), QString());
    return false;
  }
  const kiv::Profile ini(path);
  // A value the check refuses is neither shown nor written; the box names it.
  kiv::batch::ImportRefusals refused;
  // A missing key reads `missing`.
  const auto checked = [&ini, &refused](const QString& s, const QString& key, int64_t max,
                                        int missing) -> std::optional<int> {
    const kiv::Profile::CheckedInt v = ini.getCheckedInt(s, key, 0, max);
    if (v.state == kiv::Profile::CheckedInt::Missing) return missing;
    if (v.state == kiv::Profile::CheckedInt::Number) return int(v.value);
    refused.Add(s, key, v.text);
    return std::nullopt;
  };
  // A custom section without a limit takes the one read last in this file (0 before any).
  float lastMax = 0, lastMin = 0;
  for (int n = 0; n < m_nChannelCount; ++n) {
    const QString s = section(n);
    const std::optional<int> enable = checked(s, kEnable, 0xFF, kNoEnable);
    // A refused enable leaves the channel's state as it is.
    if (enable && *enable == kNoEnable) {
      if (EnableKnown(n)) m_Enable[size_t(n)] = kiv::ReadOf(uint8_t(*enable));  // one not read stays on
      m_pCheck[n]->setTristate(false);
      m_pCheck[n]->setChecked(true);
      m_pCheck[n]->setEnabled(false);
    } else if (enable && (m_Family.enableOne == kiv::analog::EnableCall::AD || EnsureEnablesRead())) {
      // (a write of every channel carries the others' enables, read first); a refused one
      // leaves the module's state on the box
      m_pCheck[n]->setEnabled(true);
      SetChannelEnable(EnableStates(n, uint8_t(*enable)).data(), n);
    }
    // A section without a range writes none.
    if (const std::optional<int> range = checked(s, kRange, 0xFFFF, -1); range && *range >= 0) SetChannelRange(n, *range);
    // A refused display type or limit leaves the channel's format as it is; a missing limit takes
    // the one read last in the file.
    const std::optional<int> type = checked(s, kShowType, kiv::analog::kShowCustom, -1);
    if (!type) continue;
    if (*type == kiv::analog::kShowCustom) {
      const std::optional<double> fMax = kiv::ImportedNumber(ini, s, kMax, -FLT_MAX, FLT_MAX, refused, lastMax);
      const std::optional<double> fMin = kiv::ImportedNumber(ini, s, kMin, -FLT_MAX, FLT_MAX, refused, lastMin);
      if (fMax) lastMax = float(*fMax);
      if (fMin) lastMin = float(*fMin);
      if (fMax && fMin && float(*fMin) > float(*fMax))
        kiv::messageBox(this, QStringLiteral("自定义最大值最小值不合法，应用无效"), QString());
      else if (fMax && fMin)
        ApplyChannelFormat(n, *type, ini.getString(s, kUnit).left(260), float(*fMax), float(*fMin));
    } else {
      ApplyChannelFormat(n, *type, QString(), 0, 0);
    }
  }
  refused.Report(path);
  SettingsChanged(true, true);
  return true;
}
