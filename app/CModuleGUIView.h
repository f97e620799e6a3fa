#pragma once
// The page host: the scrolling form in the upper right pane in which the selected node's page is
// shown. It owns every page made so far and makes pages through the factory table (PageFactory.h).

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <cstdint>

class CBaseDlgClass;
class CRS485Doc;

class CModuleGUIView : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr uint32_t kRootCode = 0xFFFF;
  static constexpr uint32_t kPortSettingsCode = 0;

  // The frame makes the host in its pane with the document, then calls OnInitialUpdate().
  explicit CModuleGUIView(CRS485Doc* pDoc, QWidget* parent = nullptr);
  ~CModuleGUIView() override;  // only empties the list; the document destroys the pages

  // Stores the host in the document (m_pGUIView).
  void OnInitialUpdate();

  // The page factory, called by the tree's selection handler:
  //   (0xFFFF, 0xFFFF, host, 0xFFFF) root: hides the current page;
  //   (0, port, host, 0) port node: the shared port settings page, refreshed;
  //   (address, port, host, code) module node: reuses or makes the page of (port, address).
  static void ShowModulePage(int nAddress, int nComPort, CModuleGUIView* pHost, uint32_t nDeviceTypeCode);

  // Page list, in creation order: module pages and the one port settings page.
  QList<QWidget*> m_PageList;

  // The module page of (port, address), or null. The port settings page never matches.
  CBaseDlgClass* FindModulePage(int nComPort, int nAddress) const;
  QWidget* GetPortSettingsPage() const { return m_pPortSettingsPage; }
  QWidget* GetCurrentPage() const;

  // Destroying pages (DestroyWindow, remove from the list, delete; clears the current page):
  bool DestroyModulePage(int nComPort, int nAddress);  // module node deleted
  int DestroyPagesOfPort(int nComPort);                // port vanished: its pages with address > 0
  void DestroyAllPages();                              // document closes (port settings page too)
  // Lets the port settings page, if made, refresh itself from the selected port.
  void RefreshPortSettingsPage();

  // The widget inside the scroll area that parents the pages.
  QWidget* GetPageParent() const { return m_pCanvas; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A Tab brings the control it reaches into view; a control that goes (disabled or hidden) hands
  // the focus on and the page stays where it is.
  bool focusNextPrevChild(bool next) override;
  void wheelEvent(QWheelEvent* event) override;
  // A shown page whose own size grows later (panels made when its first reads are in) is sized
  // again, and the scrolled area with it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage(QWidget* page);
  void HideCurrentPageIfOther(QWidget* page);
  void SetCurrentPage(QWidget* page);
  void RemovePage(QWidget* page);
  void FitCanvas();
  void ScrollToOrigin();
  // Sizes a page to the host's client area, never below the page's own size (taken when it is
  // first placed), so pages grow with the host and return to their own size when it shrinks.
  void FitPage(QWidget* page);

  CRS485Doc* m_pDoc;
  QWidget* m_pCanvas;
  QWidget* m_wndFrame = nullptr;
  QWidget* m_pPortSettingsPage = nullptr;
  QPointer<QWidget> m_pCurPage;  // without a document; else CRS485Doc::m_pCurPage holds it
};
