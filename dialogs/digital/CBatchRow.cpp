/*
 * Draws a batch row and collects its input, and builds the one-combo row on top of that. Reads
 * reach the controls by one of two paths: the base fills gaps from the list's stored values, calls
 * Show and then marks what was not read, while CReadRow wraps plain values as reads and sends
 * everything to ShowReads. A derived constructor has to call Frame first, because Frame creates
 * m_pBox, the parent of the row's controls. The set button asks CheckTyped before it hands the
 * channel to the list.
 */
#include "dialogs/digital/CBatchRow.h"

#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
namespace batch_row {

using namespace kiv::batch;

}  // namespace batch_row
}  // namespace

CBatchRow::CBatchRow(CBatchList& list, int nChannel) : QWidget(nullptr), m_nChannel(nChannel), m_list(list) {
  kiv::markDialogRoot(this);
}

QGridLayout* CBatchRow::Frame(const QString& caption, const QString& setText, int setId) {
  using namespace batch_row;
  // This installs the row widget's own layout, and a widget takes just one, so Frame runs once per
  // row.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_pBox = kiv::makeControl<QGroupBox>(IDC_FRAME, caption, this);
  outer->addWidget(m_pBox);
  auto* grid = new QGridLayout(m_pBox);
  grid->setContentsMargins(6, 2, 6, 2);
  if (!setText.isEmpty()) {
    QPushButton* set = kiv::form::button(setId, setText, m_pBox);
    grid->addWidget(set, 1, 9);
    connect(set, &QPushButton::clicked, this, [this] {
      if (CheckTyped()) m_list.SetChannel(m_nChannel);
    });
  }
  // Column 8 takes the spare width and so pushes the set button in column 9 to the right edge;
  // controls belong to the left of it.
  grid->setColumnStretch(8, 1);
  return grid;
}

// Enter and Esc are the list's to keep or pass on, but Esc in a row that keeps it does nothing
// (unless the list is the body of a window whose key it is).
void CBatchRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && KeepsEsc() && !m_list.KeysGoToWindow()) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // An ignored key event travels on to the parent widget, which is how the list gets it.
    event->ignore();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CBatchRow::ShowReads(const kiv::batch::Reads& reads) {
  kiv::batch::Values values{};
  // A gap is filled with the stored value so that Show gets a plain number for each parameter;
  // ShowImported then overrides the gaps through ShowUnknown, so it has to come second.
  for (int k = 0; k < m_list.Spec().params; ++k) values[size_t(k)] = reads[size_t(k)].ValueOr(m_list.Stored(m_nChannel, k));
  Show(values);
  ShowImported(reads);
}

void CBatchRow::ShowImported(const kiv::batch::Reads& reads) {
  for (int k = 0; k < m_list.Spec().params; ++k)
    if (!reads[size_t(k)]) ShowUnknown(k);
}

// The base ShowReads calls Show and this calls ShowReads; the pair does not loop because CReadRow
// makes ShowReads pure, which forces a concrete row to draw the reads itself.
void CReadRow::Show(const kiv::batch::Values& values) {
  kiv::batch::Reads reads;
  for (size_t k = 0; k < values.size(); ++k) reads[k] = kiv::ReadOf(values[k]);
  ShowReads(reads);
}

bool CBatchRow::HasEntry(const QComboBox* combo, int index) {
  return !combo || combo->count() == 0 || (index >= 0 && index < combo->count());
}

CComboRow::CComboRow(CBatchList& list, int nChannel, const Texts& texts, ComboCoding coding)
    : CReadRow(list, nChannel), m_coding(std::move(coding)) {
  QString caption = QString::fromUtf8(texts.caption);
  if (caption.contains("%1")) caption = caption.arg(nChannel);
  QGridLayout* grid = Frame(caption, QString::fromUtf8(texts.setText));
  if (nChannel == 0)  // row 0 carries the column caption
    grid->addWidget(kiv::makeControl<QLabel>(texts.headingId, QString::fromUtf8(texts.heading), m_pBox), 0, 0);
  m_pCombo = kiv::makeControl<QComboBox>(texts.comboId, m_pBox);
  m_pCombo->setMinimumWidth(kiv::dluX(font(), 80));
  for (const QString& t : m_coding.texts) kiv::addComboItem(m_pCombo, t);
  grid->addWidget(m_pCombo, 1, 0);
}

void CComboRow::ShowReads(const kiv::batch::Reads& reads) {
  kiv::ShowRead(m_pCombo, reads[0].Map([this](int32_t code) { return m_coding.indexOf(code); }));
}

// The combo stands for parameter 0 alone, so other parameters are never refused here.
bool CComboRow::Shows(int k, int32_t value) const { return k != 0 || HasEntry(m_pCombo, m_coding.indexOf(value)); }

kiv::batch::RowValues CComboRow::Values() const {
  using namespace batch_row;
  const int index = kiv::comboSelection(m_pCombo);
  RowValues v{};
  // With nothing selected v[0] stays empty, which differs from an entry whose code is 0.
  if (index >= 0) v[0] = m_coding.codeOf(index);
  return v;
}
