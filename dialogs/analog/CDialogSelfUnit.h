#pragma once
// "数据格式设置": the display format of one channel or of all channels of a module (engineering
// unit, raw code, or a custom linear scale with its own unit). The choices are kept per module in
// the port's display-format list, so reopening the dialog shows the last ones; every apply posts
// the chosen format to the opener as WM_FORMAT_CHANGED, carried by value (wParam = address of a
// copy valid during the call; channel = channel count means all channels; the receiver frees nothing).
#include "core/DataUnit.h"

#include <QDialog>

class CBaseDlgClass;
class CQMR8642K_RS485;
class QComboBox;
class QLineEdit;

class CDialogSelfUnit : public QDialog {
 public:
  enum { IDD = 247 };
  static constexpr int IDC_UNIT = 1349, IDC_MAX = 1354, IDC_MIN = 1355, IDC_APPLY = 1756;
  static constexpr int IDC_CHANNEL = 1345, IDC_FORMAT = 1344;

  // parent: the page or sub-page that opened it (its port and address key the record); model
  // text: "3850N", "3622" or "3850" in it leave only the engineering and raw formats.
  CDialogSelfUnit(CBaseDlgClass* parent, int nChannelCount, const QString& strModel);
  int DoModal() { return exec(); }

  // The module's record in the port's list (the dialog's own one without a port).
  const _DATA_UNIT& Record() const { return *m_pDataUnit; }

  void OnBnClickedApply();
  void OnFormatSelChange();
  void OnChannelSelChange();

 private:
  void CreateControls();
  bool OnInitDialog();
  _DATA_UNIT* FindOrCreateRecord();
  bool AllChannelsEqual() const;
  bool AllSelected() const;
  // Edits disabled and empty, or enabled with the entry's limits ("%.2f") and unit.
  void ShowCustom(const SChannelFormat* entry);

  CBaseDlgClass* m_pParent;
  int m_nChannelCount;
  QString m_strModel;
  CQMR8642K_RS485* m_pPort = nullptr;
  int m_nAddress = 0;
  _DATA_UNIT* m_pDataUnit = nullptr;
  _DATA_UNIT m_OwnRecord;  // without a port

  QComboBox* m_pChannel = nullptr;
  QComboBox* m_pFormat = nullptr;
  QLineEdit* m_pUnit = nullptr;
  QLineEdit* m_pMax = nullptr;
  QLineEdit* m_pMin = nullptr;
};

// The data-format button of a page of nChannelCount channels: the dialog, modal, over the page.
void OnBnClickedDataFormat(CBaseDlgClass* page, int nChannelCount, const QString& strModel = QString());
