#include "pages/dio_older/CQMR3401.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"

// Without an identity the template's caption stays.
void CQMR3401::ShowVariant() {
  if (m_bD0) kiv::setItemText(this, kiv::dio::ids::kCaption, QStringLiteral("QMR-3401D0(16路隔离集电极开路输出)"));
}

