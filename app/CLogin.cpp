/*
 * Asks for a six-digit code and, once it matches the stored record, runs the factory functions
 * dialog modally before closing itself. OnLoginOk drives the path: it checks the length, fetches
 * the record through AccessCodeRecord and passes both to VerifyAccessCode, which derives a key
 * from the typed code and compares it with the record's key. Salt and round count come from the
 * record itself, so a new record may use other values without a change here.
 */
#include "app/CLogin.h"

#include "app/CShellFunctions.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStyle>

const char* const CLogin::kSettingKey = "FactoryAccessCode";

namespace {

// Record of the factory access code handed to the service staff (the code itself is not kept).
const char kDefaultRecord[] =
    "pbkdf2-sha256$20000$52f0fc5b1756b7c0e1e85893bc0552b6$db2177c48fe5151d4af1b0969461d491ce7bec92d944add0c1dfa4e70a9da795";
// Upper limit for the round count of a record. DeriveKey runs inside the button's handler, so a
// huge count in the setting would freeze the window.
constexpr int kMaxRounds = 1000000;

// PBKDF2-HMAC-SHA256, one 32-byte block.
QByteArray DeriveKey(const QByteArray& code, const QByteArray& salt, int rounds) {
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, code);
  // The four bytes are block index 1, high byte first. Their length is given explicitly because
  // the literal begins with zero bytes and would otherwise count as empty.
  mac.addData(salt + QByteArray("\x00\x00\x00\x01", 4));
  QByteArray u = mac.result();
  QByteArray key = u;
  // The first result is already in key, so the loop starts at 1: rounds = 3 gives U1 ^ U2 ^ U3.
  // reset() drops the message but keeps the code as HMAC key.
  for (int i = 1; i < rounds; ++i) {
    mac.reset();
    mac.addData(u);
    u = mac.result();
    for (int j = 0; j < key.size(); ++j) key[j] = char(key[j] ^ u[j]);
  }
  return key;
}

bool EqualConstantTime(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered over the full length, so the time taken does not tell how many
  // leading bytes agree.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= uchar(a[i]) ^ uchar(b[i]);
  return diff == 0;
}

}  // namespace

CLogin::CLogin(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("出厂设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* grid = new QGridLayout(this);
  auto* lock = new QLabel(this);  // picture 186
  lock->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  grid->addWidget(lock, 0, 0, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("用户名"), this), 0, 1);
  m_pUser = kiv::makeControl<QLineEdit>(IDC_USER, this);
  m_pUser->setEnabled(false);
  grid->addWidget(m_pUser, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("密   码"), this), 1, 1);
  m_pCode = kiv::makeControl<QLineEdit>(IDC_CODE, this);
  m_pCode->setEchoMode(QLineEdit::Password);
  // Shorter input passes this pattern; the exact length is left to OnLoginOk.
  m_pCode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_pCode));
  grid->addWidget(m_pCode, 1, 2);
  auto* key = new QLabel(this);  // picture 187
  key->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  grid->addWidget(key, 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("请输入6位数字密码"), this), 2, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("*未对用户开放"), this), 3, 1, 1, 2);
  // Bitmaps 521 and 522 of the two buttons.
  m_pOk = kiv::makeControl<QPushButton>(IDC_LOGIN_OK, style()->standardIcon(QStyle::SP_DialogOkButton),
                                        QStringLiteral("确定"), this);
  m_pCancel = kiv::makeControl<QPushButton>(IDC_LOGIN_CANCEL, style()->standardIcon(QStyle::SP_DialogCancelButton),
                                            QStringLiteral("取消"), this);
  m_pOk->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pOk);
  buttons->addWidget(m_pCancel);
  grid->addLayout(buttons, 4, 0, 1, 3);
  connect(m_pOk, &QPushButton::clicked, this, [this] { OnLoginOk(); });
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  OnInitDialog();
}

void CLogin::OnInitDialog() {
  m_pUser->setText(QStringLiteral("Admin"));
  m_pCode->setMaxLength(kCodeLength);
  m_pCode->setFocus();
}

void CLogin::OnLoginOk() {
  const QString code = m_pCode->text();
  if (code.size() != kCodeLength) {
    kiv::appMessageBox(QStringLiteral("密码错误,应为6位数字,请重新输入!"));
    return;
  }
  if (!VerifyAccessCode(code, AccessCodeRecord())) {
    kiv::appMessageBox(QStringLiteral("密码输入错误!"));
    return;
  }
  // Emptied first, so the code does not stay in the field while the factory dialog is open.
  m_pCode->clear();
  {
    // The block destroys the factory dialog before the login closes; the pointer sent with the
    // signal is valid only within it.
    CShellFunctions dlg(this);
    emit shellFunctionsOpened(&dlg);
    dlg.exec();
  }
  // The qualified name matters: the class's own accept() calls OnLoginOk, which would find the
  // cleared field and show the length message.
  QDialog::accept();
}

QString CLogin::MakeAccessCodeRecord(const QString& code, const QByteArray& salt, int rounds) {
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(rounds)
      .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(DeriveKey(code.toUtf8(), salt, rounds).toHex()));
}

QString CLogin::AccessCodeRecord() {
  const QString stored = QSettings().value(QLatin1String(kSettingKey)).toString();
  // Only an empty setting falls back to the default. A damaged one is returned as it is, and
  // VerifyAccessCode then refuses every code.
  return stored.isEmpty() ? QString::fromLatin1(kDefaultRecord) : stored;
}

bool CLogin::VerifyAccessCode(const QString& code, const QString& record) {
  const QStringList parts = record.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
  bool ok = false;
  const int rounds = parts[1].toInt(&ok);
  if (!ok || rounds < 1 || rounds > kMaxRounds) return false;
  const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
  const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
  // DeriveKey yields 32 bytes, so the key part has to decode from 64 hex digits.
  if (salt.isEmpty() || expected.size() != 32) return false;
  return EqualConstantTime(DeriveKey(code.toUtf8(), salt, rounds), expected);
}
