/*
 * Builds the four calibration dialogs without a port, saves a picture of each and reads it back to
 * check that it is more than 150 pixels wide.
 */
#include "SimPortFixture.h"

#include "pages/family_bases/CCalibratel_AI.h"
#include "pages/family_bases/CCalibratel_Energy.h"
#include "pages/family_bases/CEnergyParam.h"
#include "pages/family_bases/CUnbalance.h"

#include <QDir>
#include <QImage>

namespace calib_test {
namespace {

// The dialogs render with their texts; the pictures are kept for looking at.
TEST(CalibrationScreens, DialogsRender) {
  // Comes before the dialogs, because Qt widgets cannot be built without an application object.
  kiv::test::app();
  const QString dir = kiv::test::screenDir();
  const SCalibrationRange ranges[] = {{"0~10V", 14, 10.0f}, {"4~20mA", 12, 20.0f}};
  CCalibratel_AI ai(nullptr, 1, ranges, 2, "QMR-3908C1");
  CCalibratel_Energy energy(nullptr, 1, "QMR-3453");
  SEnergyRange rec{};  // nothing read: the edits empty
  CEnergyParam param(0, nullptr, "QMR-3453", 1, &rec);
  CUnbalance unbalance(nullptr, 1, "QMR-3453");
  const std::pair<QWidget*, const char*> shots[] = {
      {&ai, "calibration-ai.png"}, {&energy, "calibration-energy.png"}, {&param, "energy-param.png"},
      {&unbalance, "unbalance.png"}};
  for (const auto& [w, name] : shots) {
    w->adjustSize();
    const QString path = dir + "/" + name;
    ASSERT_TRUE(kiv::test::grabToPng(w, path)) << name;
    // A picture that cannot be loaded gives a null QImage of width 0, so it fails here as well.
    EXPECT_GT(QImage(path).width(), 150) << name;
  }
}

}  // namespace
}  // namespace calib_test
