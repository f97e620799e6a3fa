/*
 * Shows one output channel's safe and power-on states in a framed row and, on a click, has the
 * row's SafePowerBody toggle the chosen one through the port. The constructor builds the pictures
 * and shows the record's present values. Toggle hands over the same record, so it must outlive the
 * widget and never be null.
 */
#include "dialogs/digital/CDOSingleFunSet.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "dialogs/digital/CBatchList.h"
#include "dialogs/digital/RowPictures.h"
#include "platform/DialogBuilder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QVBoxLayout>

CDOSingleFunSet::CDOSingleFunSet(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannel,
                                 SDigitalChannelParam* pParam, QWidget* parent)
    : QWidget(parent), m_pPort(pPort), m_strModel(strModel), m_nAddress(nAddress), m_nChannel(nChannel),
      m_pParam(pParam) {
  kiv::markDialogRoot(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = kiv::makeControl<QGroupBox>(kiv::batch::IDC_FRAME, QStringLiteral("DO%1").arg(nChannel), this);
  outer->addWidget(box);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 2, 6, 2);
  m_body.Build(grid, box, nChannel, kiv::digital::RowPictures(nullptr), [this](int which) { Toggle(which); });
  // The two pictures side by side under their captions, however wide the view makes the row.
  grid->setColumnStretch(2, 1);
  m_body.ShowRecord(*m_pParam);
}

void CDOSingleFunSet::Toggle(int which) {
  // With no port the call gets -1 as its handle.
  m_body.ToggleByRange(m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, m_nChannel, *m_pParam, which,
                       [this](const QString& text) { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); });
}

void CDOSingleFunSet::keyPressEvent(QKeyEvent* event) {
  // Accepting these keys stops Qt from passing them to the parent, where a dialog would close or
  // press its default button.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
