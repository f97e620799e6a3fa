/*
 * Puts page tests on a simulated serial line and takes it down again. SetUp turns the module list
 * into bus text, ties the parsed bus to port kCom, directly or through a pseudo-terminal, and
 * opens that port in the fixture's own registry. MakeBasePage then creates pages whose context
 * shares that registry and the log. Tests change module state under the bus lock and read the
 * effects back from the log rows and from the packet records SentFrames drains. The modules and
 * the bus switches must be set before SetUp runs.
 */
#include "tests/support/SimulatedPort.h"

#include "core/LineWait.h"

#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadingState.h"
#include "platform/CodePage.h"
#include "tests/support/EventLoop.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kiv::test {

void RecordingLog::Add(const QString& model, int address, const QString& text) {
  std::lock_guard lock(m_mutex);
  m_rows.push_back({model, address, text});
}

// A copy made under the lock, so a caller can walk it while other threads go on adding rows.
std::vector<RecordingLog::Row> RecordingLog::Rows() const {
  std::lock_guard lock(m_mutex);
  return m_rows;
}

// Takes no lock itself: Rows() does, and the mutex is not recursive.
QStringList RecordingLog::Texts() const {
  QStringList texts;
  for (const Row& row : Rows()) texts << row.text;
  return texts;
}

void RecordingLog::Clear() {
  std::lock_guard lock(m_mutex);
  m_rows.clear();
}

// Sections are named by address (address 3 gives "[M3]"), so addresses must differ. A code without
// a row fails the test, yet the other modules still get their sections.
std::string BusText(const std::vector<BusModule>& modules, int baud) {
  std::string ini = "[Line]\nBaud=" + std::to_string(baud) + "\nDataBits=8\nParity=N\nStopBits=1\n";
  for (const BusModule& m : modules) {
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(m.code);
    if (!row) {
      ADD_FAILURE() << "no module row for code " << std::hex << m.code;
      continue;
    }
    const auto id = kiv::pages::IdentityOfRow(*row, m.variant);
    char type[16];
    std::snprintf(type, sizeof type, "0x%X", id.deviceType);
    // Four digits with leading zeros, unlike the type above: device type 0x17 gives "0x17" there,
    // but "QMR-0017" followed by the variant as the model here.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", id.deviceType);
    const std::string model = m.variant ? std::string("QMR-") + hex + m.variant : std::string(row->model);
    ini += "[M" + std::to_string(m.address) + "]\nAddress=" + std::to_string(m.address) + "\nModel=" + model +
           "\nDeviceType=" + type + "\n";
    if (!id.suffix.empty()) ini += "Suffix=" + id.suffix + "\n";
    if (id.extendedSeries) ini += "Series=E\n";
    const kiv::pages::ModuleChannels& c = row->channels;
    for (const auto& [key, n] : {std::pair{"DI", c.di}, {"DO", c.do_}, {"AI", c.ai}, {"AO", c.ao}})
      if (n > 0) ini += std::string(key) + "=" + std::to_string(n) + "\n";
    // Goes last, while the module's section is still open; without the added line end the next
    // section's header would join its last line.
    if (!m.extra.empty()) ini += m.extra + (m.extra.back() == '\n' ? "" : "\n");
  }
  return ini;
}

void SimulatedPort::SetUp() {
  kiv::test::app();
  // The UI thread is served while its calls wait on the line, as in the program.
  kiv::InstallLineWaitPump();
  m_ports.log = &m_log;
  std::string err;
  // A bus file wins over the module list: m_modules and m_realTimeBus then play no part.
  if (!m_busFile.empty()) {
    m_bus = sim::Bus::load(std::string(KIV_TEST_SOURCE_DIR) + "/" + m_busFile, &err);
  } else {
    m_bus = m_realTimeBus ? sim::Bus::parse(BusText(m_modules), &err) : sim::Bus::parse(BusText(m_modules), &err, m_clock);
  }
  ASSERT_TRUE(m_bus) << err;
  // The bus must stand behind kCom before OpenOrTakeOver below opens that port.
  if (m_overPty) {
    m_server = std::make_unique<sim::PtyServer>(m_bus);
    ASSERT_TRUE(m_server->open(nullptr));
    m_server->start();
    QMR8642K_SetPortPath(kCom, m_server->path().c_str());
  } else {
    qmr::setPortBus(kCom, m_bus);
  }
  kiv::LineSettings line;
  line.m_nComPort = kCom;
  line.m_nBaudIndex = m_busFile.empty() ? 7 : 3;  // 115200 for test buses; the demo bus runs at 9600
  line.m_nTimeout = m_timeoutMs;
  line.m_nPacketGap = 0;
  const auto opened = m_ports.OpenOrTakeOver(line, kiv::PortRegistry::Reconfigure::Never, false);
  ASSERT_NE(opened.port, nullptr);
  m_port = opened.port;
  QMR8642K_InitPackageEvent(m_port->m_hDevice, m_packets.fd());
  if (!m_busFile.empty() || !m_powerOn) return;
  // Only the sending matters: result and info are dropped, so a module that gives no answer does
  // not fail SetUp.
  for (const BusModule& m : m_modules) {
    _QMR8642K_DEVICE_INFO info{};
    QMR8642K_GetDeviceInfo(m_port->m_hDevice, m.address, &info);
  }
  SentFrames();  // the power-on reads are not the test's
}

// gtest calls this after a failed SetUp too, so m_port and m_server may still be null. Pages go
// first, because they work on the port closed below.
void SimulatedPort::TearDown() {
  for (CBaseDlgClass* page : m_pages) {
    page->DestroyWindow();
    delete page;
  }
  m_pages.clear();
  if (m_port) {
    QMR8642K_InitPackageEvent(m_port->m_hDevice, -1);
    m_ports.Close(m_port);
  }
  m_port = nullptr;
  qmr::setPortBus(kCom, nullptr);
  QMR8642K_SetPortPath(kCom, nullptr);
  m_server.reset();
  kiv::test::processEvents();
  kiv::RemoveLineWaitPump();
}

// An unknown code or a missing creator fails the test and returns null, which MakePage's cast
// passes on. The page belongs to m_pages until ClosePage or TearDown deletes it.
CBaseDlgClass* SimulatedPort::MakeBasePage(uint32_t code, int address, bool hidden, bool waitForReads) {
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
  EXPECT_NE(row, nullptr) << std::hex << code;
  if (!row) return nullptr;
  const auto entry = std::find_if(m_creators.begin(), m_creators.end(), [&](const kiv::pages::PageCreatorEntry& e) {
    return std::strcmp(e.className, row->className) == 0;
  });
  EXPECT_NE(entry, m_creators.end()) << row->className << " is not in the family's creator table";
  // EXPECT_NE does not leave the function; this return keeps the end iterator from being
  // dereferenced.
  if (entry == m_creators.end()) return nullptr;
  CBaseDlgClass* page = entry->create(*row, kCom, address);
  page->SetContext(Context(), row);
  if (hidden) page->hide();
  page->Create(row->templateId, nullptr);
  page->resize(page->sizeHint());
  m_pages.push_back(page);
  // Tests begin where the user would: the page's first parameter pass has been shown.
  if (waitForReads) {
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); })) << row->className << " is still reading";
  }
  return page;
}

void SimulatedPort::ClosePage(CBaseDlgClass* page) {
  page->DestroyWindow();
  // Taken off the list, or TearDown would destroy and delete it a second time.
  m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), page), m_pages.end());
  delete page;
}

void SimulatedPort::SetSilent(int address, bool silent) {
  WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
    m.faults.silent = silent;
    return 0;
  });
}

void SimulatedPort::HoldRaw(int address, int ch, double raw) {
  WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
    c.wave(ch) = sim::Waveform{sim::Waveform::Constant, raw, 0, 1, 0, 0};
    return 0;
  });
  // Moves the manual clock on once the bus lock is released, so the new waveform takes effect
  // without the test advancing time itself.
  Advance(std::chrono::milliseconds(1));
}

QStringList SimulatedPort::FileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = kiv::codepage::fromCp936(f.readAll());
  text.remove(QLatin1Char('\r'));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString SimulatedPort::LogModel(const QString& text) const {
  for (const RecordingLog::Row& row : m_log.Rows())
    if (row.text == text) return row.model;
  return {};
}

// Reading takes the records out of the library, so a frame returned here is not returned by the
// next call.
std::vector<QByteArray> SimulatedPort::SentFrames() {
  std::vector<QByteArray> frames;
  std::vector<SPackageRecord> records(QMR8642K_PACKAGE_BATCH);
  for (;;) {
    int32_t count = 0;
    QMR8642K_GetPackage(m_port->m_hDevice, &count, records.data());
    for (int i = 0; i < std::min<int>(count, QMR8642K_PACKAGE_BATCH); ++i)
      if (records[size_t(i)].nDirection == 0 || records[size_t(i)].nDirection == 3)  // sent or held back
        frames.emplace_back(reinterpret_cast<const char*>(records[size_t(i)].data), records[size_t(i)].nLength);
    // A full batch may have more behind it; when the records fill the last batch exactly, one
    // further call with a smaller count ends the loop.
    if (count < QMR8642K_PACKAGE_BATCH) break;
  }
  m_packets.reset();
  return frames;
}

}  // namespace kiv::test
