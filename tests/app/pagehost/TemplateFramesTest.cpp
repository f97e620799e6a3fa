// Frames, headings and legends of pages held against their templates, after the start-up reads:
// no group box that a template does not have, the column headings it gives, and the lamp legend
// of the per-channel DI/DO pages. Set KIV_FIT_SCREENS to keep a PNG of each page in the host.
#include "core/StatePictures.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CBaseTabCtrl.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/app/pagehost/AllPagesHost.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class TemplateFrames : public kiv::test::AllPagesHost {
 protected:
  QWidget* Show(const char* className) {
    for (const Made& m : m_rows)
      if (qstrcmp(m.row->className, className) == 0) return ShowSettled(m.address, m.row->code);
    return nullptr;
  }
};

// A control anywhere in the page, its side pages included (they number their controls themselves).
template <class T>
T* Control(QWidget* page, int id) {
  for (T* w : page->findChildren<T*>())
    if (kiv::controlId(w) == id) return w;
  return nullptr;
}

QStringList Texts(QWidget* page, bool groups) {
  QStringList texts;
  if (groups)
    for (QGroupBox* box : page->findChildren<QGroupBox*>()) texts << box->title();
  else
    for (QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

TEST_F(TemplateFrames, PagesHaveTheirTemplatesFramesHeadingsAndLegends) {
  const QStringList tcFrames = {"通道设置", "模块设置", "环境温度"};
  struct Case {
    const char* className;
    QStringList noGroups;     // group boxes the template does not have
    QStringList labels = {};  // headings and legend texts it has
    QStringList noLabels = {};
    int autoRead = 0;         // the "自动读取" box's id (0: not checked here)
  };
  const Case cases[] = {
      {"CQMR3204S2", {"通道设置"}},
      {"CQMR3639PA", {"通道设置"}},
      {"CQMR3639PL", {"通道设置"}},
      {"CQMR3622", tcFrames, {"使能", "数据", "单位"}, {"通道", "数值"}},
      {"CQMR3622D", tcFrames, {"使能", "数据", "单位"}, {"通道", "数值"}},
      {"CQMR3622F", tcFrames, {"使能", "数据", "单位"}, {"通道", "数值"}},
      {"CQMR3976", tcFrames, {"使能", "数据", "单位"}, {"通道", "数值"}},
      {"CQMRE3721N", tcFrames, {"使能", "数据", "单位"}, {"通道", "数值"}},
      {"CQMR3647N", {}, {"--高", "--低", "--不可用"}, {}, 1406},
      {"CQMR3647MB", {}, {"--高", "--低", "--不可用"}, {}, 1398},
      {"CQMR3386", {"开关量", "温湿度"}},
      {"CQMR3386A", {"开关量", "温湿度"}},  // suffix "A ": the sensor controls hidden, and no frame left
      {"CQMR35642", {"输出状态"}},
      {"CQMR3362", {"通道配置"}},
      {"CQMR3574", {"数据记录"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    QWidget* page = Show(c.className);
    ASSERT_NE(page, nullptr);
    const QStringList groups = Texts(page, true), labels = Texts(page, false);
    for (const QString& title : c.noGroups) EXPECT_FALSE(groups.contains(title)) << title.toStdString();
    for (const QString& text : c.labels) EXPECT_TRUE(labels.contains(text)) << text.toStdString();
    for (const QString& text : c.noLabels) EXPECT_FALSE(labels.contains(text)) << text.toStdString();
    if (c.autoRead) {
      auto* box = Control<QCheckBox>(page, c.autoRead);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), "自动读取");
      EXPECT_TRUE(box->isChecked());
      // The legend's pictures: high, low, unavailable.
      const std::pair<int, kiv::PictureState> legend[] = {
          {2284, kiv::PictureState::On}, {2285, kiv::PictureState::Off}, {2579, kiv::PictureState::Unknown}};
      for (auto [id, state] : legend) {
        auto* lamp = Control<kiv::StatePicture>(page, id);
        ASSERT_NE(lamp, nullptr) << id;
        EXPECT_TRUE(lamp->isVisibleTo(page)) << id;
        EXPECT_EQ(lamp->state(), state) << id;
      }
    }
    if (qEnvironmentVariableIsSet("KIV_FIT_SCREENS"))
      kiv::test::grabToPng(m_host, kiv::test::screenFile(QStringLiteral("frames-%1.png").arg(c.className)));
  }
  // Template 230 frames the interval row and the safe-time row each on its own, untitled; the start
  // and stop buttons stand beside the first frame.
  QWidget* q3449 = Show("CQMR3449");
  ASSERT_NE(q3449, nullptr);
  const auto frameOf = [&](int id) -> QGroupBox* {
    QWidget* w = Control<QWidget>(q3449, id);
    return w ? qobject_cast<QGroupBox*>(w->parentWidget()) : nullptr;
  };
  QGroupBox* interval = frameOf(1282);
  QGroupBox* safeTime = frameOf(1283);
  ASSERT_NE(interval, nullptr);
  ASSERT_NE(safeTime, nullptr);
  EXPECT_NE(interval, safeTime);
  EXPECT_TRUE(interval->title().isEmpty());
  EXPECT_TRUE(safeTime->title().isEmpty());
  EXPECT_EQ(kiv::controlId(interval), 0);
  EXPECT_EQ(frameOf(1351), safeTime);
  for (int button : {1584, 1585}) EXPECT_NE(frameOf(button), interval) << button;
  // The tab pages give their tab controls the button face, as the shading's base.
  for (const char* className : {"CQMR3876AA", "CQMR3958N", "CQMR3437"}) {
    SCOPED_TRACE(className);
    auto* page = dynamic_cast<CBaseDlgClass*>(Show(className));
    ASSERT_NE(page, nullptr);
    int tabs = 0;
    for (QTabWidget* w : page->findChildren<QTabWidget*>())
      if (auto* tab = dynamic_cast<CBaseTabCtrl*>(w)) {
        ++tabs;
        EXPECT_EQ(tab->GetBkgndColor(), page->Pictures().m_crButtonFace);
      }
    EXPECT_GT(tabs, 0);
  }
  // The one environment group a meter template of the family has.
  QWidget* n = Show("CQMR3386N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(Texts(n, true).count(QStringLiteral("温湿度")), 1);
}

}  // namespace
