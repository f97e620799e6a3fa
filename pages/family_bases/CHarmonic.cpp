/*
 * Wraps one CHarmonicFrame in a modal dialog and keeps it as large as the window. The frame does
 * the work; done shuts it down before the dialog ends.
 */
#include "pages/family_bases/CHarmonic.h"

#include "pages/family_bases/CHarmonicFrame.h"
#include "platform/Controls.h"

#include <QResizeEvent>

CHarmonic::CHarmonic(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent)
    : QDialog(parent), m_pPort(pPort), m_nAddress(nAddress) {
  setWindowTitle(QStringLiteral("电流谐波"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  resize(1000, 620);
  m_pFrame = new CHarmonicFrame(pPort, nAddress, strModel, this);
  m_pFrame->setGeometry(rect());
  // Needs the geometry set above: the splitter sizes are computed from the frame's current width
  // and height.
  m_pFrame->OnCreateClient();
  m_pFrame->show();
}

CHarmonic::~CHarmonic() = default;

void CHarmonic::done(int result) {
  m_pFrame->OnDestroy();
  QDialog::done(result);
}

void CHarmonic::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (m_pFrame) m_pFrame->setGeometry(QRect(QPoint(0, 0), event->size()));
}
