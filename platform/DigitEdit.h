#pragma once
// An edit of the templates' number style: it takes digits only.
class QLineEdit;

namespace kiv::form {
// Makes the edit take digits only and returns it.
QLineEdit* digitsOnly(QLineEdit* e);
}  // namespace kiv::form
