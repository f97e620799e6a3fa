// The pages as the page host makes and destroys them: every factory row of the family gives its
// page, and a vanished port takes the pages down with their read thread and watchdog.
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CRS485Doc.h"
#include "pages/base/ReadingState.h"
#include "pages/dio_older/COlderDOPage.h"
#include "pages/dio_older/CQMR3425.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"

#include <QPointer>

#include <memory>

using namespace diotest;
using namespace qmrmap;

namespace {

// Puts the fixture's port and an error list into the program's globals, builds a page view on
// them, and tears five module pages down by port while they are busy. Pages are opened through the
// view and found again by port and address. The first is left reading and the other four with
// their watchdog on, so the final checks cover pages stopped in mid-work. TearDown hands the port
// back before the base fixture ends.
class InPageHost : public OlderDio {
 protected:
  // The host makes pages with the program's context: the port moves to the program's list, the
  // program's log is the fixture's.
  void SetUp() override {
    OlderDio::SetUp();
    m_ports.m_PortList.removeAll(m_port);
    theApp.m_Ports.Append(m_port);
    theApp.m_pDoc = &m_doc;
    m_errorList = std::make_unique<CErrorList>(&m_doc);
    m_doc.m_pErrorList = m_errorList.get();
    m_host = new CModuleGUIView(&m_doc);
    m_host->OnInitialUpdate();
    m_host->resize(1000, 700);
    m_host->show();
  }
  void TearDown() override {
    // Pages and host go while the document still points to the error list and the program to the
    // document; those pointers are cleared only afterwards.
    m_host->DestroyAllPages();
    delete m_host;
    m_doc.m_pErrorList = nullptr;
    theApp.m_pDoc = nullptr;
    theApp.m_PortList.removeAll(m_port);
    m_ports.Append(m_port);
    OlderDio::TearDown();
  }
  QStringList HostLogTexts() {
    m_errorList->FlushPending();
    QStringList texts;
    for (int row = 0; row < m_errorList->RowCount(); ++row) texts << m_errorList->ItemText(row, 3);
    return texts;
  }
  CBaseDlgClass* Show(uint32_t code, int address) {
    CModuleGUIView::ShowModulePage(address, kCom, m_host, code);
    return m_host->FindModulePage(kCom, address);
  }
  CRS485Doc m_doc;
  // Declared after m_doc, so it is destroyed before the document it was built with.
  std::unique_ptr<CErrorList> m_errorList;
  CModuleGUIView* m_host = nullptr;
};

TEST_F(InPageHost, RowsMakeTheirPagesAndAVanishedPortStopsThem) {
  struct Row {
    uint32_t code;
    int address;
    const char* className;
  };
  const Row rows[] = {{0x3425, addr::kDI, "CQMR3425"},   {0x3401, addr::k3401, "CQMR3401"},
                      {0x3604, addr::k3604, "CQMR3604"}, {0x3186, addr::k3186, "CQMR3186"},
                      {0x3876, addr::k3876, "CQMR3876"}};
  // A QPointer turns null when its object is deleted, so the pages can still be tested after their
  // destruction.
  std::vector<QPointer<CBaseDlgClass>> pages;
  for (const Row& r : rows) {
    CBaseDlgClass* page = Show(r.code, r.address);
    ASSERT_NE(page, nullptr) << r.className;
    EXPECT_STREQ(page->metaObject()->className(), r.className);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->m_pPort, m_port);
    pages.push_back(page);
  }
  auto* di = qobject_cast<CQMR3425*>(pages[0].data());
  // Without this wait, the IsReading check after the click could pass on the opening read alone.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(di); }));  // its first pass, on its worker
  ASSERT_TRUE(kiv::test::click(di, CQMR3425::kReadButtonId));
  ASSERT_TRUE(di->IsReading());
  for (size_t i = 1; i < std::size(rows); ++i) {
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(pages[i]); })) << rows[i].className;
    ASSERT_TRUE(kiv::test::click(pages[i], kiv::dio::ids::kStartWatchdog));
    // The 1 seen here gives the later 0 its meaning: the register changed during teardown.
    EXPECT_EQ(Scalar(rows[i].address, sWdgEnable), 1u);
  }

  EXPECT_EQ(m_host->DestroyPagesOfPort(kCom), int(std::size(rows)));
  // No event loop is run here first, so a deletion still queued would fail this.
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_TRUE(pages[i].isNull()) << rows[i].className;
  for (size_t i = 1; i < std::size(rows); ++i) EXPECT_EQ(Scalar(rows[i].address, sWdgEnable), 0u) << rows[i].className;
  EXPECT_TRUE(HostLogTexts().isEmpty());
}

}  // namespace
