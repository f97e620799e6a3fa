#pragma once
// Overview tab of the eight-bus sensor page: the temperatures of sensor numbers 0..127, sixteen to
// a row under a row of their labels.
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"

#include <array>
#include <span>

class CListCtrlCl;

class CPropertyPage3574Main : public CBaseDlgClass {
 public:
  static constexpr unsigned kTemplate = 200;
  static constexpr int kListId = 1561;
  static constexpr int kNumbers = 128;
  static constexpr int kColumns = 16;

  CPropertyPage3574Main(int nComPort, int nAddress);

  // Shows the table's temperatures at their numbers and sets presence flag n for every record
  // numbered n (below 128).
  void ShowSensorTable(std::span<const SSensorParam> table, std::array<int, kNumbers>& present);
  // The live texts of the present numbers; the other cells stay empty.
  void ShowData(const std::array<int, kNumbers>& present, const std::array<QString, kNumbers>& texts);
  QString ValueText(int n) const;
  CListCtrlCl* List() const { return m_pList; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  CListCtrlCl* m_pList = nullptr;
};
