#include "app/LockKeyIndicators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>


namespace {
namespace lock_key_indicators {

constexpr const char* kTexts[] = {"CAP", "NUM", "SCRL"};

bool IsLockKey(int key) { return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock; }

}  // namespace lock_key_indicators
}  // namespace

LockKeyIndicators::LockKeyIndicators(QStatusBar* bar, Source source)
    : QObject(bar), m_source(source ? std::move(source) : Source(&LockKeyIndicators::ReadDisplayStates)) {
  using namespace lock_key_indicators;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    auto* label = new QLabel(bar);
    // Wide enough for the longest text, so that a pane keeps its size whether shown or blank.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QString::fromLatin1(kTexts[i]));
    bar->addPermanentWidget(label);
    m_panes[i] = label;
  }
  m_timer = new QTimer(this);
  m_timer->setInterval(kPollMs);
  connect(m_timer, &QTimer::timeout, this, [this] { Refresh(); });
  m_timer->start();
  qApp->installEventFilter(this);
  Refresh();
}

void LockKeyIndicators::Refresh() {
  using namespace lock_key_indicators;
  const std::optional<LockStates> states = m_source();
  const bool on[] = {states && states->caps, states && states->num, states && states->scroll};
  for (size_t i = 0; i < m_panes.size(); ++i) {
    const QString text = on[i] ? QString::fromLatin1(kTexts[i]) : QString();
    if (m_panes[i]->text() != text) m_panes[i]->setText(text);
  }
}

bool LockKeyIndicators::eventFilter(QObject* watched, QEvent* event) {
  using namespace lock_key_indicators;
  // The window that has the focus gets the key, then its parents: one refresh for the window.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType() &&
      IsLockKey(static_cast<QKeyEvent*>(event)->key()))
    QTimer::singleShot(0, this, [this] { Refresh(); });  // once the server has switched the lock
  return QObject::eventFilter(watched, event);
}
