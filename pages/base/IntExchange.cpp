#include "pages/base/CBaseDlgClass.h"

#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <limits>

bool CBaseDlgClass::ExchangeInt(int id, int& into) {
  bool ok = false;
  const long long value = kiv::itemInt(this, id, &ok);
  if (ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
    into = int(value);
    return true;
  }
  kiv::messageBox(this, QStringLiteral("请输入一个整数。"), QStringLiteral("Kiv"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
  return false;
}

int CBaseDlgClass::TakeInterval(int id, const kiv::SIntervalRule& rule, int previous) {
  switch (rule.text) {
    case kiv::IntervalText::Digits:
      return kiv::crt::atoi(kiv::itemText(this, id));
    case kiv::IntervalText::BoxZero:
      ExchangeInt(id, previous);
      return kiv::crt::atoi(kiv::itemText(this, id));
    case kiv::IntervalText::BoxKeeps:
      ExchangeInt(id, previous);
      return previous;
  }
  return previous;
}
