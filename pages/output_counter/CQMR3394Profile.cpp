// The PWM page's INI file: one section per channel ("0".."N-1") with its duty, start state and its
// group's power-on level and frequency; the import takes the group values from the group's first
// channel.
#include "pages/output_counter/CQMR3394.h"

#include "pages/base/ImportedValue.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"

#include <QFile>

namespace {
namespace qmr3394_profile {

const QString kDutyKey = QStringLiteral("占空比");
const QString kStartKey = QStringLiteral("启动状态");
const QString kLevelKey = QStringLiteral("上电电平");
const QString kFrequencyKey = QStringLiteral("频率");

kiv::FileDialogOptions PwmFileOptions(const QString& model) {
  kiv::FileDialogOptions options;
  options.defaultExt = QStringLiteral("ini");
  options.fileName = model + QStringLiteral(".ini");
  options.filter = QStringLiteral("config(*.ini)|*.ini||");
  options.overwritePrompt = true;
  return options;
}

// The key's value; 0 when it is missing; nothing when the check refuses it (named in `refused`).
std::optional<int64_t> PwmValue(const kiv::Profile& ini, const QString& section, const QString& key,
                                kiv::StoredRange range, kiv::ImportRefusals& refused) {
  return kiv::ImportedInteger(ini, section, key, range, refused);
}

}  // namespace qmr3394_profile
}  // namespace

// Without the count there is nothing to take out or in: the click asks the module again for it.
void CQMR3394::OnBnClickedExport() {
  using namespace qmr3394_profile;
  if (AskAgain()) return;
  const QString path = kiv::saveFileName(this, PwmFileOptions(m_strModel));
  if (path.isEmpty()) return;
  // A file holds only what the module gave: with a value never read nothing is exported.
  // An incomplete group's channels have no level or frequency: their keys hold 0.
  bool written = true;
  for (int c = 0; c < Channels() && written; ++c)
    written = m_Params.duty[c] && m_Params.start[c] && (c >= 4 * Groups() || (m_Params.level[c] && m_Params.frequency[c]));
  written = written && (!QFile::exists(path) || QFile::remove(path));
  kiv::Profile ini(path);
  for (int c = 0; c < Channels() && written; ++c) {
    const QString section = QString::number(c);
    written = ini.writeString(section, kDutyKey, QString::number(m_Params.duty[c].Value())) &&
              ini.writeString(section, kStartKey, QString::number(m_Params.start[c].Value())) &&
              ini.writeString(section, kLevelKey, QString::number(m_Params.level[c].ValueOr(0))) &&
              ini.writeString(section, kFrequencyKey, QString::number(m_Params.frequency[c].ValueOr(0)));
  }
  kiv::messageBox(this, written ? QStringLiteral("导出配置文件完成") : QStringLiteral("导出配置文件失败"), QString(), kiv::MB_OK);
}

void CQMR3394::OnBnClickedImport() {
  using namespace qmr3394_profile;
  if (AskAgain()) return;
  const QString path = kiv::openFileName(this, PwmFileOptions(m_strModel));
  if (path.isEmpty()) return;
  const kiv::Profile ini(path);
  kiv::ImportRefusals refused;
  for (int c = 0; c < Channels(); ++c) ImportChannel(ini, c, refused);
  refused.Report(path);
  kiv::messageBox(this, QStringLiteral("导入配置文件完成"), QString(), kiv::MB_OK);
}

// A channel (and, for c below the group count, group c) whose section the file lacks is left as
// it is: a file of a smaller module stops no output of this one. A value the check refuses is
// not written and its row stays as it was.
void CQMR3394::ImportChannel(const kiv::Profile& ini, int c, kiv::ImportRefusals& refused) {
  using namespace qmr3394_profile;
  const QString section = QString::number(c);
  if (ini.hasSection(section)) {
    if (const auto v = PwmValue(ini, section, kDutyKey, kiv::kOneRegister, refused))
      PutDuty(c, *v, QStringLiteral("导入占空比"));
    if (const auto v = PwmValue(ini, section, kStartKey, kiv::kOneRegister, refused))
      PutStart(c, *v, QStringLiteral("导入启动状态"));
  }
  const int g = c;
  const QString first = QString::number(4 * g);
  if (g >= Groups() || !ini.hasSection(first)) return;
  if (const auto v = PwmValue(ini, first, kFrequencyKey, kiv::kRegisterPair, refused))
    PutFrequency(g, *v, QStringLiteral("导入频率"));
  if (const auto v = PwmValue(ini, first, kLevelKey, kiv::kOneRegister, refused))
    PutLevel(g, *v, QStringLiteral("导入电平"));
}
