#pragma once
// K/B offset calibration of the thermocouple pages: one row per channel with its K and B factors
// (floats at holding registers 5200 + 4c and 5202 + 4c), the K/B list's five buttons (channel 0's
// stored factors to all, read all, write all rows, INI import into the rows, INI export of the
// stored factors). The page's channel records are read and updated in place. Enter closes
// nothing; Esc closes the dialog.
#include <QDialog>

class CDlgKBList;
class CQMR8642K_RS485;
struct SAnalogChannelParam;

class CQMR3444KB : public QDialog {
  Q_OBJECT

 public:
  enum { IDD = 517 };

  CQMR3444KB(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
             SAnalogChannelParam* pRecords, int nDisplayType, QWidget* parent = nullptr);
  ~CQMR3444KB() override;
  int DoModal() { return exec(); }

  CDlgKBList& List() const { return *m_pList; }
  int DisplayType() const { return m_nDisplayType; }

 protected:
  void accept() override {}  // OnOK is empty

 private:
  CDlgKBList* m_pList = nullptr;  // owned through the widget tree
  int m_nDisplayType;
};
