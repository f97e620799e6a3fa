#pragma once
// The page factory table: one row per device type code -> page class, dialog template, message box.
//
// A row whose page is not built yet makes a placeholder page that names the model. When a page
// class lands, its library defines the creator with KIV_PAGE_CREATOR(Class) (CBaseDlgClass.h) and
// the row in PageFactory.cpp changes from PLACEHOLDER_ROW(...) to PAGE_ROW(...) — one line.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>

class CBaseDlgClass;

namespace kiv::pages {

// Message box shown after the page's window is made, before it is listed and shown.
enum class PageBox { None, NotYetSupported /* "尚不支持" */, NotSupportedForNow /* "暂不支持" */ };

using PageCreator = CBaseDlgClass* (*)(int nComPort, int nAddress, uint32_t nDeviceTypeCode);

struct PageRow {
  uint32_t code;
  const char* className;  // e.g. "CQMR3425"
  const char* model;      // model text, e.g. "QMR-3425D"
  unsigned templateId;    // dialog template id given to Create
  PageBox box;
  PageCreator create;     // null: placeholder page
};

// Every module row (the port settings code 0 is handled by the host, see below).
std::span<const PageRow> PageTable();
const PageRow* FindPageRow(uint32_t nDeviceTypeCode);

// Constructs the row's page (placeholder when its class is not built). No window yet.
CBaseDlgClass* ConstructPage(const PageRow& row, int nComPort, int nAddress, uint32_t nDeviceTypeCode);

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
