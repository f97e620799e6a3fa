// One fixture for the first-series DI/DO pages: a simulated bus on a simulated clock with one
// module of every model, its port object in the application's list, a document with an operation
// log, and pages made through the factory rows.
#pragma once

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/PageFactory.h"
#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "devicelib/calls/CallMap.h"
#include "pages/base/CBaseDlgClass.h"
#include "sim/Bus.h"
#include "sim/SimClock.h"
#include "sim/models/CallModule.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <ostream>
#include <functional>
#include <memory>
#include <mutex>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace diotest {

constexpr int kCom = 57;
namespace addr {
constexpr int kDI = 1, k3401 = 2, k3604 = 3, k3186 = 4, k3876 = 5, k3876DY = 6, k3876A = 7, k3401D0 = 8;
}

inline const char* kBus =
    "[Line]\nBaud=115200\nDataBits=8\nParity=N\nStopBits=1\n"
    "[DI]\nAddress=1\nModel=QMR-3425D\nDeviceType=0x3425\nDI=8\n"
    "DIPeriod0=0\nDIPeriod1=0\nDIPeriod2=0\nDIPeriod3=0\nDIPeriod4=0\nDIPeriod5=0\nDIPeriod6=0\nDIPeriod7=0\n"
    "[Outputs]\nAddress=2\nModel=QMR-3401D\nDeviceType=0x3401\nDO=16\n"
    "[Switches]\nAddress=3\nModel=QMR-3604D\nDeviceType=0x3604\nDO=16\n"
    "[Relays7]\nAddress=4\nModel=QMR-3186D\nDeviceType=0x3186\nDO=7\n"
    "[Relays8]\nAddress=5\nModel=QMR-3876D\nDeviceType=0x3876\nDO=8\n"
    "[Relays8DY]\nAddress=6\nModel=QMR-3876DY\nDeviceType=0x3876\nSuffix=DY\nDO=8\n"
    "[Relays8A]\nAddress=7\nModel=QMR-3876A\nDeviceType=0x3876\nSuffix=A\nDO=8\n"
    "[Outputs D0]\nAddress=8\nModel=QMR-3401D0\nDeviceType=0x3401\nSuffix=D0\nDO=16\n";

class OlderDio : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    theApp.LoadStateBitmaps();
    theApp.m_pDoc = &m_doc;
    m_log = new CErrorList(&m_doc);
    m_log->OnInitialUpdate();
    m_log->InitColumns();
    m_doc.m_pErrorList = m_log;

    std::string err;
    if (m_demoBus) {  // the demo bus as the program shows it: 9600 bps at line speed, real time
      m_bus = sim::Bus::load(std::string(KIV_TEST_SOURCE_DIR) + "/sim/demo-bus-full.ini", &err);
    } else {
      m_bus = sim::Bus::parse(kBus, &err, m_clock);
    }
    ASSERT_TRUE(m_bus) << err;
    qmr::setPortBus(kCom, m_bus);
    m_port = new CQMR8642K_RS485;
    m_port->m_nComPort = kCom;
    m_port->m_hDevice = QMR8642K_CreateDevice(kCom);
    ASSERT_GE(m_port->m_hDevice, 0);
    ASSERT_TRUE(QMR8642K_InitDevice(m_port->m_hDevice, m_demoBus ? 3 : 7, 8, 0, 0, m_demoBus ? 300 : 60, 0));
    ASSERT_TRUE(AppendPortObject(m_port));
    if (m_demoBus) return;
    // Every module powers on at its first request; tests then set the state the page is to find.
    for (int a = 1; a <= 8; ++a) {
      _QMR8642K_DEVICE_INFO info{};
      QMR8642K_GetDeviceInfo(m_port->m_hDevice, a, &info);
    }
  }

  void TearDown() override {
    for (CBaseDlgClass* page : m_pages) {
      page->DestroyWindow();
      delete page;
    }
    m_pages.clear();
    if (m_port) ClosePortObject(m_port);
    qmr::setPortBus(kCom, nullptr);
    m_doc.m_pErrorList = nullptr;
    delete m_log;
    theApp.m_pDoc = nullptr;
  }

  // The page of a factory row on this bus, created as the page host creates it.
  template <class Page = CBaseDlgClass>
  Page* MakePage(uint32_t code, int address) {
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
    EXPECT_NE(row, nullptr);
    if (!row) return nullptr;
    CBaseDlgClass* page = kiv::pages::ConstructPage(*row, kCom, address, code);
    EXPECT_FALSE(kiv::pages::IsPlaceholderPage(page)) << row->className;
    page->Create(row->templateId, nullptr);
    page->resize(page->sizeHint());
    m_pages.push_back(page);
    return dynamic_cast<Page*>(page);
  }
  // Closes a page as the host does (DestroyWindow, then delete).
  void ClosePage(CBaseDlgClass* page) {
    page->DestroyWindow();
    m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), page), m_pages.end());
    delete page;
  }

  // The simulated module's state, with the bus locked for the duration of f.
  template <class F>
  auto WithModule(int address, F&& f) {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    sim::SimModule& m = *m_bus->module(address);
    return f(m, *m.behaviour<sim::CallModule>());
  }
  uint32_t Value(int address, int block, int ch) {
    return WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.value(block, ch); });
  }
  uint32_t Scalar(int address, int s) {
    return WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.scalar(s); });
  }
  void SetSilent(int address, bool silent) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { m.faults.silent = silent; return 0; });
  }
  void Advance(std::chrono::milliseconds ms) { m_clock->advance(ms); }

  // Operation-log rows so far (message column), and whether a row with this text was logged.
  QStringList LogTexts() {
    m_log->FlushPending();
    QStringList texts;
    for (int row = 0; row < m_log->RowCount(); ++row) texts << m_log->ItemText(row, 3);
    return texts;
  }
  int LogCount(const QString& text) { return int(LogTexts().count(text)); }
  QString LogModel(const QString& text) {
    m_log->FlushPending();
    for (int row = 0; row < m_log->RowCount(); ++row)
      if (m_log->ItemText(row, 3) == text) return m_log->ItemText(row, 1);
    return {};
  }
  void ClearLog() {
    m_log->FlushPending();
    m_log->OnClearList();
  }

  QString PngPath(const QString& name) const {
    return qEnvironmentVariable("KIV_BIN_DIR", ".") + "/" + name + ".png";
  }

  bool m_demoBus = false;  // set by a derived fixture's constructor
  kiv::DialogHook m_boxes;
  CRS485Doc m_doc;
  CErrorList* m_log = nullptr;
  std::shared_ptr<sim::ManualClock> m_clock = std::make_shared<sim::ManualClock>();
  std::shared_ptr<sim::Bus> m_bus;
  CQMR8642K_RS485* m_port = nullptr;
  std::vector<CBaseDlgClass*> m_pages;
};

}  // namespace diotest
