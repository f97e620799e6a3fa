#pragma once
// The page factory: the module rows (core/PageRows.h) joined, by class name, to the creator tables
// of the page families. A row without a creator makes a placeholder page that names the model.
#include "core/PageRows.h"
#include "pages/base/PageCreators.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>

class CBaseDlgClass;

namespace kiv::pages {

// The creator tables of every page family this program links.
std::span<const PageCreatorTable> FamilyCreatorTables();
// The creator of the row's page class, or null (placeholder).
PageCreator CreatorOf(const PageRow& row);

// Constructs the row's page (placeholder when its class is not built) and hands it its row and the
// program's page context. No window yet.
CBaseDlgClass* ConstructPage(const PageRow& row, int nComPort, int nAddress);

// Whether a page is a placeholder page (the page class of its row is not built yet).
bool IsPlaceholderPage(const QWidget* page);

// Texts of the message boxes.
QString PageBoxText(PageBox box);
QString UnsupportedModelText();  // with the setting WebSiteAddress
void SetWebSiteAddress(const QString& address);
QString GetWebSiteAddress();

// The port settings page (code 0) is a CCOMInfoDlg, made once and refreshed (ShowPort) on every
// port-node selection. Hooks replace both (tests): create(parent) makes it, refresh(page) reloads it.
struct PortSettingsHooks {
  std::function<QWidget*(QWidget* parent)> create;
  std::function<void(QWidget* page)> refresh;
};
void SetPortSettingsHooks(PortSettingsHooks hooks);
const PortSettingsHooks& GetPortSettingsHooks();

}  // namespace kiv::pages
