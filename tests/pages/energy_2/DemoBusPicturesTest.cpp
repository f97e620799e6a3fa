// Each AC current page on the demo bus after a few readings, saved as a picture to look at.
#include "Energy2Fixture.h"

#include "pages/energy_2/CReaderMeterPage.h"
#include "pages/energy_2/CUploadMeterPage.h"

namespace energy2test {
namespace {

// Swaps the set of modules behind the fixture and inherits everything else, so the tests below
// must use the addresses the bus file gives its modules.
class DemoBus : public Energy2Pages {
 protected:
  void SetUp() override {
    // Must come before the base set-up, so that the choice of bus is already made when that set-up
    // runs.
    UseDemoBus();  // the bus file's modules, not the fixture's
    Energy2Pages::SetUp();
  }
};

// Takes each page through opening, starting, a few readings, stopping and saving. An ASSERT that
// fails leaves the whole test, so later models and the closing checks are skipped, while a failed
// EXPECT lets the run go on.
TEST_F(DemoBus, EveryCurrentPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* model;
  };
  // The address is handed to MakePage as written here, for example 236 for k3407.
  const Shown pages[] = {{k3407, 236, "QMR-3407"}, {k3107C, 237, "QMR-3107C"}, {k3650N, 238, "QMR-3650N"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.model);
    auto* page = MakePage<CACCurrentPage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    // Start is clicked only once the page has finished reading its settings.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    EXPECT_EQ(page->m_strModel, s.model);
    page->resize(1006, 760);
    page->show();
    ASSERT_TRUE(kiv::test::click(page, kiv::energy_2::ids::kStart));
    // Needs three readings and at least one display. As an EXPECT, a timeout still lets the page
    // be stopped and its picture saved.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Displays() > 0 && page->Readings() > 2; }));
    ASSERT_TRUE(kiv::test::click(page, kiv::energy_2::ids::kStop));
    EXPECT_FALSE(Text(page, kiv::energy_2::ids::kFirstCurrent).isEmpty());
    // Handles events still queued, such as repaints, before the picture is taken.
    kiv::test::processEvents();
    // The model goes into the file name, as in demo_QMR-3407.png, so the pages do not overwrite
    // each other's pictures.
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.model))));
  }
  // Checked once after the loop; the rows, joined with '|', become the failure text.
  EXPECT_TRUE(Failures().isEmpty()) << Failures().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
}

TEST_F(DemoBus, EveryLaterMeterPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* model;
  };
  const Shown pages[] = {{k3210, 111, "QMR-3210"}, {k3210A, 112, "QMR-3210AT"}, {k3210N, 113, "QMR-3210NT"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.model);
    auto* page = MakePage<CEnergyMeterPage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    EXPECT_EQ(page->m_strModel, s.model);
    page->resize(1006, 760);
    page->show();
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 1; }));
    // The k3210A page is stopped through item 1216, the other two through kStop.
    ASSERT_TRUE(kiv::test::click(page, s.code == k3210A ? 1216 : kiv::energy::ids::kStop));
    EXPECT_FALSE(Text(page, 1451).isEmpty());
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.model))));
  }
  EXPECT_TRUE(Failures().isEmpty()) << Failures().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
}

TEST_F(DemoBus, EveryReaderMeterPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* model;
  };
  const Shown pages[] = {{k3828, 125, "QMR-3828T"}, {k3828A, 126, "QMR-3828AT"}, {k3828CX, 127, "QMR-3828CX"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.model);
    auto* page = MakePage<CReaderMeterPage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, s.model);
    page->resize(1006, 760);
    page->show();
    // Typed before the start, so the run begins with interval 0 and the two cycles awaited below
    // come quickly.
    ASSERT_TRUE(kiv::test::type(page, kiv::energy_2::readerids::kInterval, "0"));
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->CyclesShown() > 1; }));
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStop));
    EXPECT_FALSE(Text(page, 1451).isEmpty());
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.model))));
  }
  EXPECT_TRUE(Failures().isEmpty()) << Failures().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
}

// The upload meters: a manual reading, then the module's own upload switched on and off.
TEST_F(DemoBus, EveryUploadMeterPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* model;
  };
  const Shown pages[] = {{k3210H, 128, "QMR-3210H"}, {k3210HT, 129, "QMR-3210HT"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.model);
    auto* page = MakePage<CUploadMeterPage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, s.model);
    page->resize(1006, 760);
    page->show();
    ASSERT_TRUE(kiv::test::type(page, kiv::energy_2::uploadids::kInterval, "0"));
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStart));
    // The count and the text are awaited together, so the wait does not end on a count alone while
    // item 1451 is still empty.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Readings() > 1 && !Text(page, 1451).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStop));
    kiv::test::processEvents();
    // Saved before the upload is switched on, so the picture shows the manual reading.
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.model))));
    // The same item switches the upload on here and off below, after the manual run has been
    // stopped.
    ASSERT_TRUE(kiv::test::click(page, kiv::energy_2::uploadids::kUpload));
    // One frame is enough. As an EXPECT, a timeout still reaches the second click that ends the
    // upload.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Frames() > 0; }));
    ASSERT_TRUE(kiv::test::click(page, kiv::energy_2::uploadids::kUpload));
    // Read straight after the click with no wait, so the page must leave the uploading state while
    // handling the click.
    EXPECT_FALSE(page->IsUploading());
  }
  EXPECT_TRUE(Failures().isEmpty()) << Failures().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
}

}  // namespace
}  // namespace energy2test
