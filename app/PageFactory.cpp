/*
 * Turns a module row into the page that operates it, by looking up the row's class name among the
 * creators of the page families. The first lookup merges the family tables into one map, which
 * later lookups share. ConstructPage takes the creator found there or falls back to a placeholder
 * page, then hands the page its context. The message box texts, the web site address and the port
 * settings hooks are kept here too, as state of the whole program.
 */
#include "app/PageFactory.h"

#include "app/CKivApp.h"
#include "pages/base/CBaseDlgClass.h"
#include "dialogs/digital/Pages.h"
#include "pages/alarm_voltage/Pages.h"
#include "pages/analog_in_1/Pages.h"
#include "pages/analog_in_2/Pages.h"
#include "pages/dio_newer/Pages.h"
#include "pages/dio_older/Pages.h"
#include "pages/eight_channel_in/Pages.h"
#include "pages/energy_1/Pages.h"
#include "pages/energy_2/Pages.h"
#include "pages/energy_3/Pages.h"
#include "pages/later_series/Pages.h"
#include "pages/output_counter/Pages.h"
#include "pages/temperature_weighing/Pages.h"

#include <cstring>
#include <map>
#include <string>

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <vector>

namespace kiv::pages {

namespace {

// Page of a model whose page class this version does not have.
class CPlaceholderPage : public CBaseDlgClass {
 public:
  CPlaceholderPage(const PageRow& row, int nComPort, int nAddress) : CBaseDlgClass(row, nComPort, nAddress) {}

 protected:
  // Makes labels only, with no controls to operate the module. They are children of the page and
  // are deleted with it.
  void CreateControls(unsigned) override {
    auto* layout = new QVBoxLayout(this);
    auto* model = new QLabel(m_strModel, this);
    QFont font = model->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    model->setFont(font);
    auto* text = new QLabel(QStringLiteral("此版本上位机程序尚未提供该型号的操作页面。"), this);
    auto* where = new QLabel(QStringLiteral("串口 COM%1，模块地址 %2").arg(m_nComPort).arg(m_nAddress), this);
    layout->addWidget(model);
    layout->addWidget(text);
    layout->addWidget(where);
    layout->addStretch(1);
    setObjectName(QStringLiteral("placeholderPage"));
  }
};

// Class name -> creator, over every family's table.
const std::map<std::string, PageCreator>& Creators() {
  // Built on the first call and unchanged after that; the language lets only one thread run the
  // initialisation while others wait.
  static const std::map<std::string, PageCreator> creators = [] {
    std::map<std::string, PageCreator> m;
    for (const PageCreatorTable& table : FamilyCreatorTables())
      for (const PageCreatorEntry& entry : table) m.emplace(entry.className, entry.create);
    return m;
  }();
  return creators;
}

// Guards g_webSiteAddress, which is read and written through the two functions below.
std::mutex g_settingsMutex;
QString g_webSiteAddress = QStringLiteral("http://www.example.com");
PortSettingsHooks g_portSettingsHooks;

}  // namespace

// The table array is static because the returned span only points at it. A new page family has to
// be added here, or its rows get placeholder pages.
std::span<const PageCreatorTable> FamilyCreatorTables() {
  static const PageCreatorTable tables[] = {
      kiv::dialogs_digital::PageCreators(),
      kiv::dio::PageCreators(),
      kiv::analog_in_1::PageCreators(),
      kiv::analog_in_2::PageCreators(),
      kiv::dio_newer::PageCreators(),
      kiv::energy_1::PageCreators(),
      kiv::temperature_weighing::PageCreators(),
      kiv::eight_channel_in::PageCreators(),
      kiv::alarm_voltage::PageCreators(),
      kiv::output_counter::PageCreators(),
      kiv::later_series::PageCreators(),
      kiv::energy_3::PageCreators(),
      kiv::energy_2::PageCreators(),
  };
  return tables;
}

PageCreator CreatorOf(const PageRow& row) {
  const auto it = Creators().find(row.className);
  // A class name without an entry is a normal case, answered with null rather than an error.
  return it != Creators().end() ? it->second : nullptr;
}

CBaseDlgClass* ConstructPage(const PageRow& row, int nComPort, int nAddress) {
  const PageCreator create = CreatorOf(row);
  CBaseDlgClass* page = create ? create(row, nComPort, nAddress) : new CPlaceholderPage(row, nComPort, nAddress);
  // Runs after the constructor for both kinds of page, so a page's constructor cannot yet use what
  // is passed here. The row goes in by address, not as a copy.
  page->SetContext(theApp.PageContext(), &row);
  return page;
}

// The placeholder class is local to this source file, so other code has to ask here. A null page
// gives false.
bool IsPlaceholderPage(const QWidget* page) { return dynamic_cast<const CPlaceholderPage*>(page) != nullptr; }

QString PageBoxText(PageBox box) {
  switch (box) {
    case PageBox::NotYetSupported:
      return QStringLiteral("此版本上位机程序尚不支持此型号，请联系您的供货商，我们会尽快处理此情况。");
    case PageBox::NotSupportedForNow:
      return QStringLiteral("此版本上位机程序暂不支持此型号，请联系您的供货商，我们会尽快处理此情况。");
    case PageBox::None:
      // None has no text; the empty string returned below tells the caller so.
      break;
  }
  return {};
}

QString UnsupportedModelText() {
  // The address is fetched on each call, so a change made by SetWebSiteAddress shows in the next
  // text.
  return QStringLiteral("当前软件不支持此型号设备。\r\n请到官网下载最新版本软件。") + GetWebSiteAddress() +
         QStringLiteral(" ->下载中心 ->产品驱动 ->搜索“8642K”。");
}

void SetWebSiteAddress(const QString& address) {
  std::lock_guard lock(g_settingsMutex);
  g_webSiteAddress = address;
}

QString GetWebSiteAddress() {
  std::lock_guard lock(g_settingsMutex);
  // Returns a copy made under the lock, so the caller can use it after another thread sets a new
  // address.
  return g_webSiteAddress;
}

void SetPortSettingsHooks(PortSettingsHooks hooks) { g_portSettingsHooks = std::move(hooks); }
const PortSettingsHooks& GetPortSettingsHooks() { return g_portSettingsHooks; }

}  // namespace kiv::pages
