#pragma once
// The seven-segment display module: the decimal-point position, the number or the special-symbol
// word of the single mode, and both together in the mixed mode. The position is read on a one-shot
// worker as the page opens; every other action is one call of the user's, under the busy state.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/ReadValue.h"

#include <cstdint>
#include <optional>

class CQMR3870 : public CBaseDlgClass {
 public:
  CQMR3870(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnCbnSelchangeDecimalPoint();
  void OnBnClickedReadData();
  void OnBnClickedDisplayData();
  void OnBnClickedReadSymbols();
  void OnBnClickedDisplaySymbols();
  void OnBnClickedReadMixed();
  void OnBnClickedDisplayMixed();

  const kiv::ReadValue<int>& DecimalPoint() const { return m_DecimalPoint; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  // The edit's word: its leading decimal number ("" is 0); refused past 0..65535 (the box, the
  // text kept); taken, the edit shows exactly what is sent.
  std::optional<int32_t> TypedWord(int id);
  void ShowWord(int id, int32_t value);
  // A word the module holds (read or taken) on its edit; a refused write draws it back so.
  void ShowHeld(int id, const kiv::ReadValue<int32_t>& held);

  kiv::ReadValue<int> m_DecimalPoint;  // the module's position: read at opening or written
  // The displayed number and symbol word (one of each in the module, for both modes): last read
  // or written, not read before that.
  kiv::ReadValue<int32_t> m_Data, m_Symbols;
  kiv::FirstReads m_FirstReads;
};
