#pragma once
// Bus tab of the eight-bus sensor page: the sensors found on one bus with their IDs and
// temperatures; one row stays selected.
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"

#include <QStringList>

#include <array>
#include <span>

class CListCtrlCl;
class CQMR3574;

class CPropertyPage3574CH0 : public CBaseDlgClass {
 public:
  static constexpr unsigned kTemplate = 201;
  static constexpr int kListId = 1563;
  static constexpr int kMaxRows = 16;

  CPropertyPage3574CH0(int nComPort, int nChannel);

  // Rows of the records on this bus (number not empty), then row 0 selected.
  void ShowSensorTable(std::span<const SSensorParam> table);
  // The text of number n in every row numbered n, for the numbers whose text is not "0".
  void ShowData(const std::array<QString, 128>& texts);
  // Sequence number and number of the selected row; false when none is.
  bool GetSelectedSensor(int& sequence, int& number) const;
  QStringList GetSequenceNumbers() const;  // at most 16 rows
  QStringList GetSensorNumbers() const;
  void SelectRow(int row);

  int Channel() const { return m_nChannel; }
  CListCtrlCl* List() const { return m_pList; }
  CQMR3574* m_pPage = nullptr;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  QStringList Column(int col) const;
  void KeepOneSelected();

  int m_nChannel;
  int m_nLastSelected = -1;
  CListCtrlCl* m_pList = nullptr;
};
