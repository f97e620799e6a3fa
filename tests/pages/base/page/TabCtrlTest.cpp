/*
 * Checks the owner-drawn tab control: its face and label colours, draw modes, label shortening,
 * gradients and image spacing. The look flags are a program-wide variable that the control
 * consults, so the fixture saves them before each test and puts them back afterwards. Most checks
 * avoid a window: they query colours directly or call DrawItem with a painter on an image and then
 * read the pixels. Tests that depend on the look set the flags before creating or painting a tab.
 */
#include "pages/base/CEnTabCtrl.h"

#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Restores the program-wide look flags after each test.
class TabCtrl : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    m_saved = g_TabLookFlags;
  }
  void TearDown() override { g_TabLookFlags = m_saved; }
  uint32_t m_saved = 0;
};

TEST_F(TabCtrl, FaceAndLabelColoursFollowTheLookFlags) {
  CEnTabCtrl tab;
  const COLORREF face3d = FromQColor(tab.SysColor3DFace());
  const COLORREF text = FromQColor(tab.SysColorWindowText());
  const COLORREF back = RGB(100, 150, 200);
  struct Case {
    const char* name;
    uint32_t flags;
    COLORREF background;
    COLORREF selectedFace, unselectedFace, unselectedLabel;
  };
  // The background serves as base only if it is set and the colour or flat flag is on; otherwise
  // the 3-D face does. Lightening the selected face needs the selection flag. For the background
  // (100, 150, 200) with all flags, the selected face is (139, 209, 255), the unselected one (89,
  // 134, 179) and the unselected label (50, 75, 100).
  const Case cases[] = {
      {"no flags", 0, back, face3d, DarkenColor(face3d, 0.9f), DarkenColor(face3d, 0.5f)},
      {"all flags, no background", ETC_ALL, kNoColor, LightenColor(face3d, 1.4f), DarkenColor(face3d, 0.9f),
       DarkenColor(face3d, 0.5f)},
      {"all flags, background", ETC_ALL, back, LightenColor(back, 1.4f), DarkenColor(back, 0.9f),
       DarkenColor(back, 0.5f)},
      {"flat: unselected is the background itself", ETC_FLAT, back, face3d, back, DarkenColor(back, 0.5f)},
      {"flat without background: the 3-D face", ETC_FLAT, kNoColor, face3d, face3d, DarkenColor(face3d, 0.5f)},
      {"colour without selection bit", ETC_COLOR, back, face3d, DarkenColor(back, 0.9f), DarkenColor(back, 0.5f)},
      {"selection without colour: 3-D face is the base", ETC_SELECTION, back, LightenColor(face3d, 1.4f),
       DarkenColor(face3d, 0.9f), DarkenColor(face3d, 0.5f)},
  };
  for (const Case& c : cases) {
    // The same tab lives through all cases, so the colours must be worked out from the current
    // flags on each call and not kept from creation.
    g_TabLookFlags = c.flags;
    tab.SetBkgndColor(c.background);
    EXPECT_EQ(tab.GetTabFaceColor(true), c.selectedFace) << c.name;
    EXPECT_EQ(tab.GetTabFaceColor(false), c.unselectedFace) << c.name;
    EXPECT_EQ(tab.GetTabLabelColor(true), text) << c.name;
    EXPECT_EQ(tab.GetTabLabelColor(false), c.unselectedLabel) << c.name;
  }
}

TEST_F(TabCtrl, DrawModeAboveTwoIsRefusedAndKeepsTheMode) {
  CEnTabCtrl tab;
  EXPECT_TRUE(tab.SetDrawMode(1));
  EXPECT_TRUE(tab.IsOwnerDraw());
  EXPECT_FALSE(tab.SetDrawMode(3));
  // A refused mode must leave the earlier one in force, not reset it to 0.
  EXPECT_EQ(tab.GetDrawMode(), 1);
  EXPECT_TRUE(tab.SetDrawMode(0));
  EXPECT_FALSE(tab.IsOwnerDraw());
}

TEST_F(TabCtrl, AnyLookFlagMakesTheControlOwnerDrawn) {
  g_TabLookFlags = 0;
  CEnTabCtrl plain;
  // Delivers the polish event that showing the widget would otherwise bring, so the switch to
  // owner drawing can be tested without a window.
  plain.ensurePolished();
  EXPECT_FALSE(plain.IsOwnerDraw());
  g_TabLookFlags = ETC_GRADIENT;
  CEnTabCtrl looked;
  looked.ensurePolished();
  EXPECT_TRUE(looked.IsOwnerDraw());
}

TEST_F(TabCtrl, LabelTooWideEndsInAnEllipsis) {
  const QFontMetrics metrics(QApplication::font());
  QString shortLabel = "AI";
  // The text is passed by reference and shortened in place, while the returned size describes the
  // text after fitting.
  const QSize shortSize = FitTextToWidth(shortLabel, metrics, 200);
  EXPECT_EQ(shortLabel, "AI");
  EXPECT_EQ(shortSize.width(), metrics.horizontalAdvance("AI"));

  QString longLabel = "通道参数设置与报警联动";
  // Half the natural width forces a cut whatever font the platform uses.
  const int width = metrics.horizontalAdvance(longLabel) / 2;
  const QSize size = FitTextToWidth(longLabel, metrics, width);
  EXPECT_TRUE(longLabel.endsWith(QChar(0x2026))) << longLabel.toStdString();
  EXPECT_LE(size.width(), width);
}

// Paints one owner-drawn tab face at the given colour depth.
QImage PaintFace(CEnTabCtrl& tab, int depth, bool selected) {
  // The depth is told to the tab and not taken from the image, which stays 32-bit, so the
  // low-colour path can be tested on any screen.
  tab.SetColorDepth(depth);
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The current selection has to agree with the flag passed to DrawItem; the unselected case
  // selects tab 1, so the caller must have inserted two tabs.
  tab.SetCurSel(selected ? 0 : 1);
  tab.DrawItem(TabDrawItem{&painter, QRect(0, 0, 80, 30), 0, selected});
  return image;
}

TEST_F(TabCtrl, GradientFacesNeedSixteenBitsPerPixel) {
  g_TabLookFlags = ETC_ALL;
  CEnTabCtrl tab;
  tab.InsertItem(0, "");
  tab.InsertItem(1, "");
  tab.SetBkgndColor(RGB(60, 120, 180));
  const QColor face = ToQColor(tab.GetTabFaceColor(false));
  // The gradient ends at 0.7 of the background itself, not of the already darkened face.
  const QColor end = ToQColor(DarkenColor(RGB(60, 120, 180), 0.7f));

  const QImage deep = PaintFace(tab, 32, false);
  EXPECT_EQ(deep.pixelColor(40, 0), face);
  // The last band (offset 30 of a 32-pixel face) is face + (end - face) * 30 / 32.
  const QColor last(face.red() + (end.red() - face.red()) * 30 / 32, face.green() + (end.green() - face.green()) * 30 / 32,
                    face.blue() + (end.blue() - face.blue()) * 30 / 32);
  // The face (53, 107, 161) runs towards (41, 83, 125). Integer division drops fractions towards
  // zero, so red is 53 - 11 = 42 and the whole colour (42, 85, 128).
  EXPECT_EQ(deep.pixelColor(40, 31), last);

  const QImage flat = PaintFace(tab, 8, false);
  // Below the required depth the top and bottom rows have the same plain face colour.
  EXPECT_EQ(flat.pixelColor(40, 0), face);
  EXPECT_EQ(flat.pixelColor(40, 31), face);
}

// Horizontal extent of the label pixels (the label colour) painted for tab 0 in a 120-pixel tab.
std::pair<int, int> LabelExtent(CEnTabCtrl& tab) {
  // The image is 20 pixels wider than the tab, so a label running past the tab's edge would be
  // measured too.
  QImage image(140, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&image);
    tab.DrawItem(TabDrawItem{&painter, QRect(0, 0, 120, 24), 0, true});
  }
  // Both start outside the image, so the first dark pixel found sets both ends.
  int left = 1000, right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 90) left = std::min(left, x), right = std::max(right, x);
  return {left, right};
}

TEST_F(TabCtrl, AnImageTakesNineteenPixelsOfTheLabelArea) {
  g_TabLookFlags = 0;
  CEnTabCtrl tab;
  tab.InsertItem(0, "MMMMMMMMMMMMMMMMMMMM");  // wider than any tab here: ends in an ellipsis
  tab.SetCurSel(0);
  const auto [plainLeft, plainRight] = LabelExtent(tab);
  EXPECT_GE(plainLeft, 3);
  // The label keeps 3 pixels free on either side, so it must stay within 3..117 of the 120-pixel
  // tab.
  EXPECT_LE(plainRight, 120 - 3);

  QPixmap blank(16, 16);
  blank.fill(Qt::white);  // invisible on the white test image: only the label is measured
  tab.SetImageList({QIcon(blank)});
  const auto [imageLeft, imageRight] = LabelExtent(tab);
  // The left limit moves from 3 to 22 while the right one stays at 117, so the same text is cut
  // shorter, as the last check confirms.
  EXPECT_GE(imageLeft, 3 + 19);
  EXPECT_LE(imageRight, 120 - 3);
  EXPECT_LT(imageRight - imageLeft, plainRight - plainLeft);
}

TEST_F(TabCtrl, RendersEveryDrawMode) {
  g_TabLookFlags = ETC_ALL;
  for (int mode : {0, 1, 2}) {
    CEnTabCtrl tab;
    tab.SetDrawMode(mode);
    tab.SetBkgndColor(RGB(212, 208, 200));
    // Using the current count as index appends each label; the last one is long, to bring a wide
    // tab into the picture.
    for (const char* label : {"通道0", "通道1", "通道2", "很长很长的通道名称"}) tab.InsertItem(tab.GetItemCount(), label);
    tab.SetCurSel(1);
    tab.resize(420, 120);
    tab.show();
    kiv::test::processEvents();
    const QString path = kiv::test::screenFile(QString("tab_mode%1.png").arg(mode));
    // Only the saving of the picture is checked here; the colours and positions are covered by the
    // tests above.
    EXPECT_TRUE(kiv::test::grabToPng(&tab, path));
  }
}

}  // namespace
