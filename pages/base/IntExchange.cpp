#include "pages/base/CBaseDlgClass.h"

#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cstdint>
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
    case kiv::IntervalText::BoxKeeps: {
      int typed = previous;
      if (!ExchangeInt(id, typed)) return previous;
      if (rule.leastMs > 0 && typed < rule.leastMs) {
        kiv::RefuseStoredValue(this, {rule.leastMs, std::numeric_limits<int>::max()});
        return previous;
      }
      return typed;
    }
    case kiv::IntervalText::BoxKeepsPositive: {
      // Digits only, as an unsigned edit takes them; a timer takes no period past the int.
      const QString text = kiv::itemText(this, id).trimmed();
      bool ok = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
      const qulonglong value = ok ? text.toULongLong(&ok) : 0;
      if (!ok || value > std::numeric_limits<uint32_t>::max()) {
        kiv::messageBox(this, QStringLiteral("请输入一个正整数。"), QStringLiteral("Kiv"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
        return previous;
      }
      return int(std::min<qulonglong>(value, std::numeric_limits<int>::max()));
    }
    case kiv::IntervalText::StartValue: {
      const int typed = kiv::crt::atoi(kiv::itemText(this, id));
      if (typed >= rule.leastMs) return typed;
      kiv::setItemText(this, id, QString::number(rule.firstMs));
      return rule.firstMs;
    }
  }
  return previous;
}
