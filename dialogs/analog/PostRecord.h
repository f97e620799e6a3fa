#pragma once
// Posting a record by value: the receiver's onMessage gets the address of a copy taken at the
// post, valid for the duration of the call (it neither keeps nor frees it). A message still queued
// when the target goes is dropped.
#include "platform/Messages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace kiv::analog {

enum class RecordIn { WParam, LParam };

template <class T>
bool PostRecord(MessageTarget* target, unsigned msg, const T& record, RecordIn where) {
  if (!target) return false;
  QPointer<QObject> port = target->messagePort();
  return QMetaObject::invokeMethod(
      port.data(),
      [port, target, msg, record, where] {
        if (!port) return;
        const auto address = reinterpret_cast<intptr_t>(&record);
        if (where == RecordIn::WParam) target->onMessage(msg, WPARAM(address), 0);
        else target->onMessage(msg, 0, LPARAM(address));
      },
      Qt::QueuedConnection);
}

}  // namespace kiv::analog
