#pragma once
// Tab control with shaded faces, an optional vertical gradient, images and labels fitted with an
// ellipsis. The look of every such control is chosen at once by g_TabLookFlags.

#include "pages/base/CBaseTabCtrl.h"

#include <QFontMetrics>
#include <QSize>
#include <QString>

#include <cstdint>

// Bits of g_TabLookFlags.
enum : uint32_t {
  ETC_FLAT = 1,        // unselected faces are the background colour itself (unless ETC_BACKTABS)
  ETC_COLOR = 2,       // the background colour is the base of the shading
  ETC_SELECTION = 4,   // the selected face is lightened
  ETC_GRADIENT = 8,    // faces are vertical gradients (16 bits per pixel or more)
  ETC_BACKTABS = 16,   // unselected faces darkened and framed like the selected one
  ETC_ALL = 31,
};
extern uint32_t g_TabLookFlags;

// Shortens text in place with an ellipsis at its end so that it fits width on one line; returns
// the size of the fitted label.
QSize FitTextToWidth(QString& strText, const QFontMetrics& metrics, int nWidth);

class CEnTabCtrl : public CBaseTabCtrl {
 public:
  explicit CEnTabCtrl(QWidget* parent = nullptr);

  void DrawItem(const TabDrawItem& item) override;
  void DrawPaneFrame(const TabDrawItem& item) override;
  void DrawTabFrame(const TabDrawItem& item) override;
  COLORREF GetTabFaceColor(bool bSelected) const override;
  COLORREF GetTabLabelColor(bool bSelected) const override;

 protected:
  void PreSubclassWindow() override;

 private:
  // The base of the shading: the background colour with ETC_COLOR, else the 3-D face colour.
  COLORREF ShadingBase() const;
};
