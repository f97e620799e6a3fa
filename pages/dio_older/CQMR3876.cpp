/*
 * Maps a module identity suffix to one table row. Its texts go to the page, and its register flag
 * goes into both relay calls, so reading and writing use the same access path.
 */
#include "pages/dio_older/CQMR3876.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"

const CQMR3876::Variant& CQMR3876::VariantOf(int32_t suffix) {
  // Static because the page keeps the address of the returned row in m_pVariant.
  static const Variant variants[] = {
      {kiv::kDYSuffix, "QMR-3876DY", "QMR-3876DY (8路继电器输出)", true},
      {0x4120, "QMR-3876A", "QMR-3876A (8路继电器输出)", false},  // "A "
      {0, "QMR-3876D", "QMR-3876D (8路继电器输出)", false},
  };
  return kiv::VariantOf(variants, suffix);
}

void CQMR3876::ShowVariant() {
  m_strModel = QString::fromUtf8(m_pVariant->model);
  kiv::setItemText(this, kiv::dio::ids::kCaption, QString::fromUtf8(m_pVariant->caption));
}

int CQMR3876::ReadOutputs(uint8_t* states) {
  return kiv::ReadRelays(Handle(), m_pPort->m_DO, m_nAddress, IsRegisterVariant(), states, Channels());
}

int CQMR3876::WriteOutputs(const uint8_t* states) {
  return kiv::WriteRelays(Handle(), m_nAddress, IsRegisterVariant(), states, Channels());
}

void CQMR3876::AfterWatchdogStopped() { ResetWatchdog(); }
