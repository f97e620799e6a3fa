#pragma once
// "出厂设置": the access code that opens the factory functions dialog. The code is kept only as a
// salted hash in the setting FactoryAccessCode; what is typed is compared in constant time and is
// never logged or shown.
#include <QByteArray>
#include <QDialog>
#include <QString>

class CShellFunctions;
class QLineEdit;
class QPushButton;

class CLogin : public QDialog {
  Q_OBJECT
 public:
  enum { IDD = 520, IDC_USER = 1021, IDC_CODE = 1034, IDC_LOGIN_OK = 1122, IDC_LOGIN_CANCEL = 2 };
  static constexpr int kCodeLength = 6;
  static const char* const kSettingKey;  // "FactoryAccessCode"

  explicit CLogin(QWidget* parent = nullptr);
  void OnInitDialog();
  void OnLoginOk();

  // Stored form of a code: "pbkdf2-sha256$<rounds>$<salt hex>$<key hex>".
  static QString MakeAccessCodeRecord(const QString& code, const QByteArray& salt, int rounds = 20000);
  // The setting's record, or the built-in default record when the setting is empty.
  static QString AccessCodeRecord();
  // True when code matches the record (malformed records match nothing).
  static bool VerifyAccessCode(const QString& code, const QString& record);

 signals:
  // Just before the factory dialog runs modally (tests end it from here).
  void shellFunctionsOpened(CShellFunctions* dlg);

 protected:
  void accept() override { OnLoginOk(); }

 private:
  QLineEdit* m_pUser = nullptr;
  QLineEdit* m_pCode = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
};
