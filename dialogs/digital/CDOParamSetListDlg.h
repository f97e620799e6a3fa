#pragma once
// "DO参数设置": the modal table of a page's DO channels (output mode, delays, pulse widths with the
// derived frequency and duty, safe and power-on values), opened from the page's live DO list.
// Only a row's successful mode write rebuilds the DO header of the page's recorder; the import
// shows no box.
#include "dialogs/digital/CParamTableDlg.h"
#include "pages/base/ChannelParams.h"

class CDOListDlg;

class CDOParamSetListDlg : public CParamTableDlg {
  Q_OBJECT

 public:
  enum { IDD = 408 };
  static const kiv::table::TableSpec kSpec;

  // records: channel 0's record of the page's `count` records; the live list must exist.
  CDOParamSetListDlg(CQMR8642K_RS485* pPort, const kiv::PageContext& doc, const QString& strModel, int nAddress,
                     int nChannels, SDigitalChannelParam* pParams, CDOListDlg* pList, CSaveDataDlg_csv* pRecorder,
                     QWidget* parent = nullptr);

 protected:
  CParamTableRow* MakeRow(int ch, QWidget* parent) override;
};
