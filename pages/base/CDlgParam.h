#pragma once
// The parameter window ("配置窗口"): a modeless, resizable popup a page opens over itself to edit
// its channel parameters category by category. It reads the capability flags of the page's
// records, makes one batch list per category and shows the selected one; it talks to no module.
// Closing it sends the owning page WM_PAGE_REFRESH. The page owns the records for the window's
// whole life and destroys the window before them (declare the window after the record arrays).
#include "pages/base/ParamCategories.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CBaseDlgClass;
class CFrameParam;
namespace kiv {
class MessageTarget;
}

class CDlgParam : public QDialog {
 public:
  enum { IDD = 468 };

  CDlgParam(std::vector<kiv::param::ListMakerTable> makers, QWidget* parent = nullptr);
  ~CDlgParam() override;

  // Makes the frame over the client area (WM_CREATE).
  bool Create();
  CFrameParam* Frame() const { return m_pFrame; }

  // Forwarded to the frame, in the order AI, AO, DI, DO.
  void AddAICategories(SAnalogChannelParam* pParams, int nChannels, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
                       const QString& strModel, int nAddress, const void* pRanges, int nRanges, void* pLiveRows,
                       SChannelFormat* pFormats);
  void AddAOCategories(void* pParams, int nChannels, const QString& strModel, int nAddress, const void* pRanges,
                       int nRanges, void* pLiveRows);
  void AddDICategories(SDIChannelData* pParams, int nChannels, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
                       const QString& strModel, int nAddress);
  void AddDOCategories(SDigitalChannelParam* pParams, int nChannels, const QString& strModel);

  // Enter and Esc close the window the way its close box does (the page is told).
  void accept() override;
  void reject() override;

  CQMR8642K_RS485* m_pPort = nullptr;
  int m_nAddress = 0;
  kiv::MessageTarget* m_pOwner = nullptr;  // receives WM_PAGE_REFRESH on close

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<kiv::param::ListMakerTable> m_makers;
  CFrameParam* m_pFrame = nullptr;
};

namespace kiv::param {

// What a page opens: the list libraries' makers, how far the window is widened on the right of
// the page (30 px; 60 for the pages with the DO parameter list), how far its top lies below the
// page's (its bottom stays the page's) and the page's category calls.
struct OpenRequest {
  std::vector<ListMakerTable> lists;
  int widen = 30;
  int lower = 0;
  std::function<void(CDlgParam&)> addCategories;
};

// The page's opening steps: an open window is destroyed first; the new one gets the page's port
// and address, is placed over the page widened on the right, gets its categories and is shown.
// The page disables its own controls before and re-enables them on WM_PAGE_REFRESH. Without a
// port no window is made (null) and the page gets WM_PAGE_REFRESH at once.
CDlgParam* OpenParamWindow(CBaseDlgClass* page, std::unique_ptr<CDlgParam>& window, const OpenRequest& request);

}  // namespace kiv::param
