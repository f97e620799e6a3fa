#pragma once
// Where pages, dialogs and threads report what they did: one row per call (model text, module
// address or COM number, message). Add may be called from any thread; a call from a worker returns
// once the row is in the log.
#include <QString>

namespace kiv {

class IOperationLog {
 public:
  virtual ~IOperationLog() = default;
  virtual void Add(const QString& model, int address, const QString& text) = 0;
};

}  // namespace kiv
