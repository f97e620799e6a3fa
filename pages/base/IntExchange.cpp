/*
 * Takes integers and timer intervals from a dialog's edits. TypedInterval turns the text into a
 * value or a refusal by the page's rule; TakeInterval settles which interval is then in force,
 * using the values NoteFirstIntervals read from the edits before one was taken.
 */
#include "pages/base/CBaseDlgClass.h"

#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

bool CBaseDlgClass::ExchangeInt(int id, int& into) {
  bool ok = false;
  const long long value = kiv::itemInt(this, id, &ok);
  // Checked before narrowing: 2147483648 gets the box and leaves `into` untouched.
  if (ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
    into = int(value);
    return true;
  }
  kiv::messageBox(this, QStringLiteral("请输入一个整数。"), QStringLiteral("Kiv"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
  return false;
}

// Every rule refuses a text that is no number with a box; a number goes by the rule.
std::optional<int> CBaseDlgClass::TypedInterval(int id, const kiv::SIntervalRule& rule) {
  if (rule.text == kiv::IntervalText::BoxKeepsPositive) {
    // Digits only, as an unsigned edit takes them; a timer takes no period past the int.
    const QString text = kiv::itemText(this, id).trimmed();
    bool ok = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const qulonglong value = ok ? text.toULongLong(&ok) : 0;
    if (!ok || value > std::numeric_limits<uint32_t>::max()) {
      kiv::messageBox(this, QStringLiteral("请输入一个正整数。"), QStringLiteral("Kiv"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
      return std::nullopt;
    }
    // 3000000000 passes the 32-bit check above and is cut to 2147483647; 4294967296 was refused
    // there.
    return int(std::min<qulonglong>(value, std::numeric_limits<int>::max()));
  }
  int typed = 0;
  if (!ExchangeInt(id, typed)) return std::nullopt;
  switch (rule.text) {
    case kiv::IntervalText::BoxKeeps:
      if (rule.leastMs > 0 && typed < rule.leastMs) {
        kiv::RefuseStoredValue(this, {rule.leastMs, std::numeric_limits<int>::max()});
        return std::nullopt;
      }
      return typed;
    case kiv::IntervalText::StartValue:
      if (typed >= rule.leastMs) return typed;
      // A number below the least is replaced, not refused: with leastMs 100 and firstMs 1000,
      // typing 50 shows and returns 1000, and TakeInterval counts it as taken.
      kiv::setItemText(this, id, QString::number(rule.firstMs));
      return rule.firstMs;
    default:
      return typed;
  }
}

int CBaseDlgClass::TakeInterval(int id, const kiv::SIntervalRule& rule, int previous, bool* refused) {
  const std::optional<int> typed = TypedInterval(id, rule);
  if (refused) *refused = !typed;
  const auto first = m_FirstIntervals.find(id);
  if (typed) {
    // Once a value is taken, the noted one is out of date; later refusals fall back to `previous`.
    if (first != m_FirstIntervals.end()) m_FirstIntervals.erase(first);
    m_TakenIntervals.insert(id);
    return *typed;
  }
  // Refused: the interval in force goes on, and the edit shows it again.
  int inForce = first != m_FirstIntervals.end() ? first->second : previous;
  // firstMs stands in only while nothing was taken from this edit, so a 0 taken earlier stays 0.
  if (inForce <= 0 && !m_TakenIntervals.count(id) && rule.firstMs > 0) inForce = rule.firstMs;
  kiv::setItemText(this, id, QString::number(inForce));
  return inForce;
}

void CBaseDlgClass::NoteFirstIntervals() {
  for (const kiv::SAcquisition& a : GetAcquisitions()) {
    auto* host = a.host ? qobject_cast<CBaseDlgClass*>(a.host) : this;
    // The notes are kept in the page that owns the edit, where its TakeInterval looks. An edit
    // already taken or noted is skipped, so calling this again keeps the first value.
    if (!host || host->m_TakenIntervals.count(a.edit) || host->m_FirstIntervals.count(a.edit)) continue;
    bool ok = false;
    const long long ms = kiv::itemInt(host, a.edit, &ok);
    if (ok && ms >= 0 && ms <= std::numeric_limits<int>::max()) host->m_FirstIntervals.emplace(a.edit, int(ms));
  }
}
