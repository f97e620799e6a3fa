#include "platform/Controls.h"
#include "platform/StatePicture.h"
#include "tests/support/EventLoop.h"

#include <QPixmap>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace kiv;

namespace {

QPixmap Filled(Qt::GlobalColor color) {
  QPixmap p(20, 20);
  p.fill(color);
  return p;
}

class StatePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 120);
    new QVBoxLayout(m_window.get());
  }
  template <class W>
  W* Add() {
    auto* w = new W(m_window.get());
    w->setFixedSize(30, 30);
    m_window->layout()->addWidget(w);
    return w;
  }
  void Show() {
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }
  // Clicks through the window, as the platform delivers them (press, release; for a double click
  // press, release, double-click, release).
  void Click(QWidget* w) { QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, Centre(w)); }
  void DoubleClick(QWidget* w) { QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, Centre(w)); }
  QPoint Centre(QWidget* w) { return w->mapTo(m_window.get(), w->rect().center()); }

  bool m_app = (test::app(), true);  // before the bitmaps
  std::unique_ptr<QWidget> m_window;
  QPixmap m_on = Filled(Qt::red), m_off = Filled(Qt::green), m_unknown = Filled(Qt::gray);
};

}  // namespace

TEST_F(StatePictureTest, ADoubleClickGivesOneClickThenTheDoubleClick) {
  auto* lamp = Add<StatePicture>();
  auto* button = Add<StatePicture>();
  button->setDoubleClick(StatePicture::DoubleClick::SecondClick);
  auto* label = Add<ClickableLabel>();
  QStringList got;
  auto record = [&](const char* who, const char* what) { got << QStringLiteral("%1 %2").arg(who, what); };
  QObject::connect(lamp, &StatePicture::clicked, [&] { record("lamp", "click"); });
  QObject::connect(lamp, &StatePicture::doubleClicked, [&] { record("lamp", "double"); });
  QObject::connect(button, &StatePicture::clicked, [&] { record("button", "click"); });
  QObject::connect(button, &StatePicture::doubleClicked, [&] { record("button", "double"); });
  QObject::connect(label, &ClickableLabel::clicked, [&] { record("label", "click"); });
  QObject::connect(label, &ClickableLabel::doubleClicked, [&] { record("label", "double"); });
  Show();

  struct Case {
    QWidget* target;
    bool twice;
    QStringList want;
  };
  const Case cases[] = {
      {lamp, false, {"lamp click"}},
      {lamp, true, {"lamp click", "lamp double"}},
      {button, true, {"button click", "button click"}},  // a bitmap push button clicks again
      {label, true, {"label click", "label double"}},
      {lamp, false, {"lamp click"}},  // the next single click after a double click counts
      {label, false, {"label click"}},
  };
  for (const Case& c : cases) {
    got.clear();
    c.twice ? DoubleClick(c.target) : Click(c.target);
    EXPECT_EQ(got.join(", ").toStdString(), c.want.join(", ").toStdString());
  }
  got.clear();
  lamp->setEnabled(false);
  label->setEnabled(false);
  DoubleClick(lamp);
  DoubleClick(label);
  EXPECT_TRUE(got.isEmpty()) << got.join(", ").toStdString();
}

TEST_F(StatePictureTest, TheStateIsKeptNotReadFromTheBitmap) {
  auto* lamp = Add<StatePicture>();
  // One bitmap for on and off: only the kept state tells them apart.
  lamp->setPictures(&m_on, &m_on, &m_unknown);
  EXPECT_EQ(lamp->state(), PictureState::Unknown);
  EXPECT_EQ(lamp->shownPicture(), &m_unknown);
  lamp->setOn(false);
  EXPECT_EQ(lamp->state(), PictureState::Off);
  EXPECT_EQ(lamp->shownPicture(), &m_on);
  lamp->setPictures(&m_on, &m_off, &m_unknown);  // other bitmaps keep the state
  EXPECT_EQ(lamp->state(), PictureState::Off);
  EXPECT_EQ(lamp->shownPicture(), &m_off);
  lamp->setState(PictureState::Neutral);  // no neutral bitmap: the unknown one
  EXPECT_EQ(lamp->shownPicture(), &m_unknown);
  Show();
  Click(lamp);  // a click reports; the page sets the state
  EXPECT_EQ(lamp->state(), PictureState::Neutral);
  lamp->setOn(true);
  EXPECT_EQ(lamp->grab().toImage().pixelColor(15, 15), QColor(Qt::red));
}

// A switch laid out before its state was read (no unknown bitmap) shows its whole bitmap once the
// state comes, in a window squeezed to nothing as in a large one.
TEST_F(StatePictureTest, EveryStateShowsItsWholeBitmapAtEveryWindowSize) {
  QPixmap on(56, 24), off(56, 24);
  on.fill(Qt::red);
  off.fill(Qt::green);
  auto* row = new QHBoxLayout;
  auto* picture = new StatePicture(m_window.get());
  picture->setPictures(&on, &off, nullptr);
  row->addWidget(picture);
  row->addWidget(new QWidget(m_window.get()), 1);  // takes what the row has to spare
  static_cast<QVBoxLayout*>(m_window->layout())->addLayout(row);
  Show();
  for (const QSize window : {QSize(1, 1), QSize(1280, 800)}) {
    for (const bool state : {true, false}) {
      SCOPED_TRACE(testing::Message() << window.width() << " " << state);
      picture->setOn(state);
      m_window->resize(window);
      test::processEvents();
      ASSERT_GE(picture->width(), 56);
      ASSERT_GE(picture->height(), 24);
      const QImage shown = picture->grab().toImage();
      const QPoint corner((picture->width() - 56) / 2, (picture->height() - 24) / 2);
      const QColor want(state ? Qt::red : Qt::green);
      EXPECT_EQ(shown.pixelColor(corner), want);
      EXPECT_EQ(shown.pixelColor(corner + QPoint(55, 23)), want);
    }
  }
}
