/*
 * Checks the base class of the device pages through a minimal page that builds edits from a list
 * of ids. Create makes the controls and attaches the watchdog explanation to the ids that call for
 * it, so tooltips can be read only after it has run. A second test takes a page without a port
 * through creation, logging and destruction.
 */
#include "pages/base/CBaseDlgClass.h"

#include "platform/DialogBuilder.h"
#include "tests/support/EventLoop.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A page whose template has the given controls.
class TemplatePage : public CBaseDlgClass {
 public:
  explicit TemplatePage(std::vector<int> ids) : m_ids(std::move(ids)) {}

 protected:
  // Stands in for a real template by making one edit per id, 30 pixels apart, each findable by its
  // id afterwards.
  void CreateControls(unsigned) override {
    int y = 0;
    for (int id : m_ids) {
      auto* edit = new QLineEdit(this);
      kiv::setControlId(edit, id);
      edit->move(0, y += 30);
    }
  }

 private:
  std::vector<int> m_ids;
};

TEST(BaseDlgClass, WatchdogExplanationGoesOnEveryWatchdogControlOfTheTemplate) {
  kiv::test::app();
  struct Case {
    std::vector<int> ids;
    std::vector<int> tools;
  };
  // Ids such as 1001 and 1000 must stay without a tooltip, and the tool count shows that absent
  // watchdog controls are not registered.
  const Case cases[] = {
      {{1001, 1002}, {}},
      {{1283}, {1283}},
      {{1354, 1000, 2044, 2188}, {1354, 2044, 2188}},
      {{1283, 1354, 2188, 2064, 2111, 2044}, {1283, 1354, 2188, 2064, 2111, 2044}},
  };
  for (const Case& c : cases) {
    TemplatePage page(c.ids);
    page.Create(100, nullptr);
    EXPECT_TRUE(page.m_ToolTip.IsActive());
    EXPECT_EQ(page.m_ToolTip.GetToolCount(), int(c.tools.size()));
    for (int id : c.ids) {
      const bool tool = std::find(c.tools.begin(), c.tools.end(), id) != c.tools.end();
      QWidget* control = kiv::item(&page, id);
      EXPECT_EQ(control->toolTip(), tool ? CBaseDlgClass::WatchdogToolText() : QString()) << id;
    }
  }
  EXPECT_TRUE(CBaseDlgClass::WatchdogToolText().startsWith(QStringLiteral("使能通信看门狗功能后")));
}

TEST(BaseDlgClass, FieldsStartEmptyAndAPageWithoutPortStaysInert) {
  kiv::test::app();
  TemplatePage page({});
  EXPECT_EQ(page.m_nAddress, 0);
  EXPECT_EQ(page.m_nComPort, 0);
  EXPECT_TRUE(page.m_strModel.isEmpty());
  EXPECT_EQ(page.m_pPort, nullptr);
  // A port number alone must not make Create or the logging below fail when no port object backs
  // it.
  page.m_nComPort = 77;  // no such port open
  page.Create(100, nullptr);
  EXPECT_TRUE(page.IsWindowCreated());
  // No log window: the row is dropped, nothing is left allocated or blocked.
  page.SendOperationLog(QStringLiteral("读取失败"));
  EXPECT_TRUE(page.DestroyWindow());
  EXPECT_FALSE(page.IsWindowCreated());
}

}  // namespace
