#include "pages/dio_older/CQMR3401.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"

void CQMR3401::ReadIdentity() {
  _QMR8642K_DEVICE_INFO info{};
  // Without an identity the template's caption stays.
  if (!QMR8642K_GetDeviceInfo(Handle(), m_nAddress, &info)) return;
  if (info.nModelSuffix != kPlainSuffix)
    kiv::setItemText(this, kiv::dio::ids::kCaption, QStringLiteral("QMR-3401D0(16路隔离集电极开路输出)"));
}

