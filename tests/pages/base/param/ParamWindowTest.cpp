// The parameter window on its own: the tree from the records' flags, one list per category made
// once and placed, the selected one shown, the page told when the window closes. The lists here
// are plain placeholders named after their class; the real lists are tested with their library.
#include "core/CQMR8642K_RS485.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "pages/base/CParamTreeView.h"
#include "pages/base/ChannelParams.h"
#include "platform/WindowMessages.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidgetItemIterator>

#include <array>

namespace {

using namespace kiv::param;

// A placeholder list per class the window knows; it remembers the channel count it was given.
template <int N>
QWidget* placeholder(const ListArgs& a, QWidget*) {
  auto* w = new QLabel(QString::number(a.channels));
  w->setObjectName(QString::fromUtf8(Categories()[N].listClass));
  return w;
}
template <std::size_t... I>
std::vector<ListMakerEntry> makersOf(std::index_sequence<I...>) {
  return {ListMakerEntry{Categories()[I].listClass, placeholder<int(I)>}...};
}
const std::vector<ListMakerEntry>& Makers() {
  static const std::vector<ListMakerEntry> makers = makersOf(std::make_index_sequence<21>{});
  return makers;
}

class OwnerPage : public CBaseDlgClass {
 public:
  LRESULT onMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (msg == WM_PAGE_REFRESH) ++m_nRefreshes;
    return CBaseDlgClass::onMessage(msg, w, l);
  }
  int m_nRefreshes = 0;
};

class ParamWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    ASSERT_EQ(Categories().size(), 21u);
    m_page.resize(600, 400);
    m_page.m_pPort = &m_port;  // a port object: the window is made (its lists here call nothing)
  }
  CDlgParam* Open(const std::function<void(CDlgParam&)>& add, int widen = 30) {
    return OpenParamWindow(&m_page, m_window, {.lists = {Makers()}, .widen = widen, .addCategories = add});
  }
  CParamTreeView* Tree() const { return m_window->Frame()->m_pTreeView; }
  CFrameParamView* View() const { return m_window->Frame()->m_pFormView; }
  // The tree as text: one line per item, indented by depth, "*" after a bold item.
  QStringList TreeLines() const {
    QStringList lines;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
      int depth = 0;
      for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
      lines << QString(depth * 2, ' ') + (*it)->text(0) + ((*it)->font(0).bold() ? "*" : "");
    }
    return lines;
  }
  void Select(const QString& text) { Tree()->setCurrentItem(Tree()->FindItem(text)); }

  struct AppFirst {
    AppFirst() { kiv::test::app(); }
  } m_app;
  CQMR8642K_RS485 m_port;
  OwnerPage m_page;

 public:  // the case tables set the flags
  std::array<SDigitalChannelParam, 4> m_do{};
  std::array<SDIChannelData, 4> m_di{};
  std::array<SAnalogChannelParam, 4> m_ai{};
  std::unique_ptr<CDlgParam> m_window;  // after the records: it goes first
};

TEST_F(ParamWindow, TheTreeFollowsTheFlagsOfRecordZero) {
  struct Case {
    const char* name;
    std::function<void(ParamWindow&)> flags;
    QStringList tree;
  };
  const Case cases[] = {
      {"no flags", [](ParamWindow&) {}, {"AI*", "  量程设置", "DI", "DO*"}},
      {"flag 2 enables nothing",
       [](ParamWindow& t) {
         t.m_ai[0].bAlarm = 2;
         t.m_di[0].bHasModeFilter = 2;
         t.m_do[0].bHasMode = 2;
       },
       {"AI*", "  量程设置", "DI", "DO*"}},
      {"only record 0 counts",
       [](ParamWindow& t) {
         t.m_di[1].bHasModeFilter = 1;
         t.m_do[1].bHasMode = 1;
       },
       {"AI*", "  量程设置", "DI", "DO*"}},
      {"every flag",
       [](ParamWindow& t) {
         SAnalogChannelParam& a = t.m_ai[0];
         a.bAlarm = a.bLineResistance = a.bConvert = a.bKB = a.bUpDownLimit = a.bUnit = 1;
         t.m_di[0].bHasModeFilter = 1;
         SDigitalChannelParam& d = t.m_do[0];
         d.bHasSafePowerOn = d.bHasMode = d.bHasHighToLowDelay = d.bHasLowToHighDelay = 1;
         d.bHasDualNonLatching = d.bHasDualSelfLatching = d.bHasJogDelay = d.bHasFlashClose = d.bHasFlashBreak = 1;
       },
       {"AI*", "  量程设置", "  报警设置", "  线阻补偿设置", "  量程换算功能设置", "    KB值设置", "    上下限值设置",
        "    单位设置", "DI*", "  DI模式", "  滤波", "DO*", "  上电值和安全值", "  DO模式", "  高到低延时",
        "  低到高延时", "  双机非锁联动", "  双机自锁联动", "  点动延时", "  闪闭模式", "  闪断模式"}},
      {"sub-lists need the conversion flag",
       [](ParamWindow& t) { t.m_ai[0].bKB = t.m_ai[0].bUnit = 1; },
       {"AI*", "  量程设置", "DI", "DO*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_ai = {};
    m_di = {};
    m_do = {};
    c.flags(*this);
    Open([this](CDlgParam& w) {
      w.AddAICategories(m_ai.data(), 4, 0x3457, nullptr, "QMR-3457R", 1, nullptr, 0, nullptr, nullptr);
      w.AddDICategories(m_di.data(), 4, 0xC7BBF3DB, nullptr, "QMR-3877D", 1);
      w.AddDOCategories(m_do.data(), 4, "QMR-3877D");
    });
    EXPECT_EQ(TreeLines(), c.tree);
    EXPECT_EQ(View()->List("DI模式") != nullptr, c.tree.contains("  DI模式"));
  }
}

TEST_F(ParamWindow, SelectingShowsOneListAndBothDualItemsShowTheSameOne) {
  m_do[0].bHasMode = m_do[0].bHasDualNonLatching = m_do[0].bHasDualSelfLatching = 1;
  Open([this](CDlgParam& w) { w.AddDOCategories(m_do.data(), 4, "QMR-3877D"); });
  EXPECT_EQ(View()->Shown(), nullptr) << "nothing is selected at first";
  QWidget* lock = View()->List("双机非锁联动");
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(View()->List("双机自锁联动"), lock);
  EXPECT_EQ(qobject_cast<QLabel*>(lock)->text(), "1") << "the lock list gets one channel";
  EXPECT_EQ(qobject_cast<QLabel*>(View()->List("DO模式"))->text(), "4");

  const std::pair<const char*, QWidget*> steps[] = {
      {"DO模式", View()->List("DO模式")}, {"双机非锁联动", lock}, {"双机自锁联动", lock}, {"DO", nullptr},
      {"双机自锁联动", lock}};
  for (auto [item, shown] : steps) {
    SCOPED_TRACE(item);
    Select(item);
    EXPECT_EQ(View()->Shown(), shown);
    int visible = 0;
    for (const char* text : {"DO模式", "双机非锁联动"})
      visible += View()->List(text)->isVisibleTo(View());
    EXPECT_EQ(visible, shown ? 1 : 0);
  }
}

TEST_F(ParamWindow, ConversionSubListsSitNinetyPixelsRightWithTheSameWidth) {
  SAnalogChannelParam& a = m_ai[0];
  a.bConvert = a.bKB = a.bUpDownLimit = a.bUnit = 1;
  Open([this](CDlgParam& w) {
    w.AddAICategories(m_ai.data(), 4, 0x3457, nullptr, "QMR-3457R", 1, nullptr, 0, nullptr, nullptr);
  });
  const QRect client = View()->rect();
  EXPECT_GT(client.width(), 100);
  EXPECT_EQ(View()->Placement("量程设置"), client);
  EXPECT_EQ(View()->Placement("量程换算功能设置"), client);
  for (const char* sub : {"KB值设置", "上下限值设置", "单位设置"}) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(View()->Placement(sub), client.translated(90, 0));
  }
  m_window->resize(m_window->width() + 200, m_window->height());  // the lists keep their sizes
  EXPECT_EQ(View()->Placement("KB值设置").width(), client.width());
}

TEST_F(ParamWindow, OpeningReplacesTheWindowAndClosingTellsThePage) {
  CDlgParam* first = Open([](CDlgParam&) {});
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), "配置窗口");
  EXPECT_EQ(first->geometry().size(), QSize(630, 400));
  EXPECT_EQ(Tree()->width(), CFrameParam::kTreeWidth);
  CDlgParam* second = Open([](CDlgParam&) {}, 60);
  EXPECT_EQ(m_window.get(), second);
  EXPECT_EQ(second->geometry().width(), 660);
  EXPECT_EQ(m_page.m_nRefreshes, 0) << "a replaced window is not a closed one";

  second->close();
  EXPECT_EQ(m_page.m_nRefreshes, 1);
  EXPECT_FALSE(second->isVisible());
  second->show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(second, &esc);  // Esc closes it the same way
  EXPECT_EQ(m_page.m_nRefreshes, 2);
  EXPECT_FALSE(second->isVisible());
}

// Without a port no window is made, an open one goes, and the page is told at once as when a
// window closes (so it takes back the controls it locked before asking).
TEST_F(ParamWindow, WithoutAPortNoWindowIsMadeAndThePageIsToldAtOnce) {
  Open([](CDlgParam&) {});
  m_page.m_pPort = nullptr;
  bool added = false;
  EXPECT_EQ(Open([&](CDlgParam&) { added = true; }), nullptr);
  EXPECT_EQ(m_window, nullptr);
  EXPECT_FALSE(added);
  EXPECT_EQ(m_page.m_nRefreshes, 1);
}

}  // namespace
