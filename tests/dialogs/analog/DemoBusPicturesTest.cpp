// The sensor window on the demo bus, saved as a picture to look at.
#include "dialogs/analog/CQMR3275NT_Sensors.h"
#include "pages/base/CListCtrlCl.h"
#include "platform/DialogBuilder.h"
#include "tests/dialogs/analog/SensorFixture.h"
#include "tests/support/Drive.h"

using namespace sensortest;

namespace {

// The flag is set in the constructor because gtest constructs a fixture before it calls SetUp, so
// the setup already sees it.
class DemoBus : public SensorBus {
 protected:
  DemoBus() { m_demoBus = true; }
  static QString Png(const QString& name) { return kiv::test::screenFile(name + ".png"); }
};

TEST_F(DemoBus, SensorWindowIsSaved) {
  auto* dlg = new CQMR3275NT_Sensors(kCom, 46, QStringLiteral("QMR-3275NT"));
  dlg->SetContext(Context());
  dlg->Create(dlg->Model().templateId, nullptr);
  m_pages.push_back(dlg);
  dlg->show();
  // The cell blanked below is in row 3, so all four rows must exist first.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dlg->List()->itemCount() == 4; }));
  kiv::test::click(dlg, CMeterSensorsDlg::kReadId);
  // An emptied cell makes the wait prove a new value; a text left from before cannot satisfy it.
  dlg->List()->setItemText(3, 10, QString());
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !dlg->List()->itemText(3, 10).isEmpty(); }));
  kiv::test::click(dlg, CMeterSensorsDlg::kReadId);
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(dlg, Png("demo_sensor_window_QMR-3275NT")));
  // The picture counts only if no log text contains the word for "failed".
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace
