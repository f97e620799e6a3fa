#include "pages/dio_older/CQMR3876.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"

const CQMR3876::Variant& CQMR3876::VariantOf(int32_t suffix) {
  static const Variant variants[] = {
      {0x4459, "QMR-3876DY", "QMR-3876DY (8路继电器输出)", true},  // "DY"
      {0x4120, "QMR-3876A", "QMR-3876A (8路继电器输出)", false},   // "A "
      {0, "QMR-3876D", "QMR-3876D (8路继电器输出)", false},
  };
  for (const Variant& v : variants)
    if (v.suffix == suffix) return v;
  return variants[2];
}

void CQMR3876::ReadIdentity() {
  _QMR8642K_DEVICE_INFO info{};
  // Without an identity the page serves the plain D variant.
  const Variant& v = VariantOf(QMR8642K_GetDeviceInfo(Handle(), m_nAddress, &info) ? info.nModelSuffix : 0);
  m_strModel = QString::fromUtf8(v.model);
  kiv::setItemText(this, kiv::dio::ids::kCaption, QString::fromUtf8(v.caption));
}

int CQMR3876::ReadOutputs(uint8_t* states) {
  if (IsRegisterVariant())
    return QMR8642K_DO_GetValue_Addr(Handle(), m_nAddress, kRelayRegister, states, 0, Channels() - 1);
  return COlderDOPage::ReadOutputs(states);
}

int CQMR3876::WriteOutputs(const uint8_t* states) {
  if (IsRegisterVariant())
    return QMR8642K_DO_SetValue_Addr(Handle(), m_nAddress, kRelayRegister, states, 0, Channels() - 1);
  return COlderDOPage::WriteOutputs(states);
}

void CQMR3876::AfterWatchdogStopped() { ResetWatchdog(); }

