#pragma once
// Shared set-up of the tree tests: a document, a page host, the tree, simulated buses as ports.

#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CModuleView.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/SerialPorts.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace tree_test {

// One simulated module of a bus file.
struct SimModuleSpec {
  int address;
  const char* deviceType;  // "0x3425"
  const char* suffix;      // "" or up to two letters
  const char* extra = "";  // more "Key=value" lines of the module's section
};

// Simulated buses live at fixed paths COMn.ini of one folder per test run, and the port list is
// seeded to give each path its number, so a test names the COM numbers it wants.
inline QString BusPath(int com) {
  return QDir(kiv::test::processTempDir()).filePath(QStringLiteral("COM%1.ini").arg(com));
}

inline void SeedPortList() {
  static const bool seeded = [] {
    kiv::test::app();
    QCoreApplication::setOrganizationName(QStringLiteral("kiv-tree-tests"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QFileInfo(BusPath(1)).absolutePath());
    QStringList assigned;
    for (int com = 1; com <= kiv::SerialPorts::kMaxCom; ++com) assigned << QStringLiteral("%1|%2").arg(com).arg(BusPath(com));
    QSettings settings;
    settings.setValue(QStringLiteral("SerialPorts/Assigned"), assigned);
    settings.sync();
    kiv::SerialPorts::instance().setDeviceSource([] { return QStringList(); });  // no real devices
    return true;
  }();
  (void)seeded;
}

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedPortList();
    m_doc = std::make_unique<CRS485Doc>();
    theApp.m_pDoc = m_doc.get();
    m_host = std::make_unique<CModuleGUIView>(m_doc.get());
    m_host->OnInitialUpdate();
  }

  void TearDown() override {
    m_tree.reset();
    m_host->DestroyAllPages();
    while (!theApp.m_PortList.isEmpty()) ClosePortObject(theApp.m_PortList.first());
    for (int com : m_ports) QMR8642K_SetPortSimulator(com, nullptr);
    m_ports.clear();
    kiv::SerialPorts::instance().setSimulatedBuses({});
    kiv::test::processEvents();
    m_host.reset();
    theApp.m_pDoc = nullptr;
    m_doc.reset();
  }

  // Bus file text with the given modules; pacing makes the bus answer at the speed of the line. No
  // modules: a line on which nobody answers (a bus file needs a module, so one that stays silent).
  static QString Bus(std::initializer_list<SimModuleSpec> modules, bool pacing = false, int baud = 9600) {
    QString text = QStringLiteral("[Line]\nBaud=%1\nPacing=%2\n").arg(baud).arg(pacing ? 1 : 0);
    if (modules.size() == 0) text += QStringLiteral("[Nobody]\nAddress=247\nDeviceType=0x3425\nSilent=1\n");
    for (const auto& m : modules) {
      text += QStringLiteral("[M%1]\nAddress=%1\nDeviceType=%2\nSuffix=%3\n%4\n")
                  .arg(m.address)
                  .arg(QLatin1String(m.deviceType), QLatin1String(m.suffix), QLatin1String(m.extra));
    }
    return text;
  }

  // A simulated bus appears as port COMn; with a tree, waits until the tree has its node.
  void AddPort(int com, const QString& busText) {
    QFile f(BusPath(com));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(busText.toUtf8());
    f.close();
    ASSERT_TRUE(QMR8642K_SetPortSimulator(com, BusPath(com).toLocal8Bit().constData()));
    m_ports.insert(com);
    PublishPorts();
    ASSERT_EQ(kiv::SerialPorts::instance().comOf(BusPath(com)), com);
    if (m_tree) {
      ASSERT_TRUE(kiv::test::waitUntil([&] { return m_tree->PortNode(com) != nullptr; }));
    }
  }

  // The bus is unplugged; with a tree, waits until the tree has dropped its node.
  void RemovePort(int com) {
    m_ports.erase(com);
    PublishPorts();
    QMR8642K_SetPortSimulator(com, nullptr);
    if (m_tree) {
      ASSERT_TRUE(kiv::test::waitUntil([&] { return m_tree->PortNode(com) == nullptr; }));
    }
  }

  // Tells the port list which buses exist now (listeners hear of the change by message).
  void PublishPorts() {
    QStringList buses;
    for (int c : m_ports) buses << BusPath(c);
    kiv::SerialPorts::instance().setSimulatedBuses(buses);
  }

  void MakeTree() {
    m_tree = std::make_unique<CModuleView>(m_doc.get());
    m_tree->OnInitialUpdate();
  }

  QStringList PortTexts() const {
    QStringList texts;
    for (int i = 0; i < m_tree->RootNode()->childCount(); ++i) texts << m_tree->RootNode()->child(i)->text(0);
    return texts;
  }

  kiv::DialogHook m_dialogs;
  kiv::test::TempDir m_dir;
  std::unique_ptr<CRS485Doc> m_doc;
  std::unique_ptr<CModuleGUIView> m_host;
  std::unique_ptr<CModuleView> m_tree;
  std::set<int> m_ports;
};

}  // namespace tree_test
