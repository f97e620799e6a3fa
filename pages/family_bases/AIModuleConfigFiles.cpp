/*
 * Lets the user pick the settings file: export only hands back a path for the caller to write,
 * while import also reads the file into the caller's record and reports refused keys.
 */
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ImportedValue.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>

namespace {
namespace ai_module_config_files {
kiv::FileDialogOptions ConfigFileOptions(const QString& model) {
  return {.title = QString(), .defaultExt = QStringLiteral("ini"), .fileName = model + QStringLiteral(".ini"),
          .filter = QStringLiteral("config(*.ini)|*.ini||")};
}
}  // namespace ai_module_config_files
}  // namespace

QString ChooseAIConfigFileToExport(CBaseDlgClass& page, const QString& model) {
  const QString path = kiv::saveFileName(&page, ai_module_config_files::ConfigFileOptions(model));
  if (!path.isEmpty()) QFile::remove(path);
  return path;
}

bool ImportAIModuleConfig(CBaseDlgClass& page, const QString& model, SAIModuleConfig& cfg,
                          const SAIModuleConfig& held, const SAIConfigCodes& codes, QString& refusalRow) {
  refusalRow.clear();
  const QString path = kiv::openFileName(&page, ai_module_config_files::ConfigFileOptions(model));
  if (path.isEmpty()) return false;
  // The reader looks up the channel count in the section of this name, so it must be set first.
  cfg.strModel = model;
  kiv::ImportRefusals refused;
  const bool read = ReadAIModuleConfigIni(path, cfg, &refused, &held, codes) != 0;
  // Comes before the result is checked: a refused channel count reads as 0 and fails the read, yet
  // its key is still named.
  refused.Report(path, &page);
  if (!refused.Empty())
    refusalRow = refused.Text(QDir::toNativeSeparators(path)).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (read) return true;
  page.Log(QStringLiteral("导入配置文件失败"));
  return false;
}
