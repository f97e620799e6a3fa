#pragma once
// The parameter window's child frame: a splitter of one row, the category tree on the left
// (150 px) and the form view of the lists on the right. The category methods build a branch in
// the tree and have the form view make its lists.
#include "pages/base/ParamCategories.h"
#include "platform/Messages.h"

#include <QWidget>

#include <vector>

class CFrameParamView;
class CParamTreeView;
class QSplitter;

class CFrameParam : public QWidget, public kiv::MessageTarget {
 public:
  static constexpr int kTreeWidth = 150;

  CFrameParam(CQMR8642K_RS485* pPort, int nAddress, QWidget* parent = nullptr);

  // Makes the splitter and the two views; each reports itself (tree first).
  void OnCreateClient(std::vector<kiv::param::ListMakerTable> makers);
  // Fits the frame and the splitter to the window's client area (the lists keep their sizes).
  void FitTo(const QSize& size);

  void AddAICategories(SAnalogChannelParam* pParams, int nChannels, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
                       const QString& strModel, int nAddress, const void* pRanges, int nRanges, void* pLiveRows,
                       SChannelFormat* pFormats);
  void AddAOCategories(void* pParams, int nChannels, const QString& strModel, int nAddress, const void* pRanges,
                       int nRanges, void* pLiveRows);
  void AddDICategories(SDIChannelData* pParams, int nChannels, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
                       const QString& strModel, int nAddress);
  void AddDOCategories(SDigitalChannelParam* pParams, int nChannels, const QString& strModel);
  void AddDOAlarmCategories(SDigitalChannelParam* pParams, int nChannels, CQMR8642K_RS485* pPort,
                            const QString& strModel, int nAddress, void* pExtra);

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnViewAttach(WPARAM wParam, LPARAM lParam);

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;
  CParamTreeView* m_pTreeView = nullptr;
  CFrameParamView* m_pFormView = nullptr;

 private:
  void AddBranch(kiv::param::Branch branch, const kiv::param::ListArgs& args);

  QSplitter* m_pSplitter = nullptr;
};
