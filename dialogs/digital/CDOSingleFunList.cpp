/*
 * Lays out one row widget per channel inside a single frame. The constructor stores its arguments
 * and limits the channel count to 0 to 32, which keeps it within the row array; the rows exist
 * only after Create has run.
 */
#include "dialogs/digital/CDOSingleFunList.h"

#include "dialogs/digital/CBatchList.h"
#include "dialogs/digital/CDOSingleFunSet.h"
#include "pages/base/ChannelParams.h"
#include "platform/DialogBuilder.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace do_single_fun_list {

constexpr int kRowGap = 3;  // pixels between rows
}  // namespace do_single_fun_list
}

CDOSingleFunList::CDOSingleFunList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                                   SDigitalChannelParam* pParams, void* pExtra, QWidget* parent)
    : QWidget(parent), m_pPort(pPort), m_strModel(strModel), m_nAddress(nAddress),
      m_nChannels(std::clamp(nChannels, 0, kMaxRows)), m_pParams(pParams), m_pExtra(pExtra) {
  kiv::markDialogRoot(this);
}

bool CDOSingleFunList::Create(unsigned, QWidget* parent) {
  using namespace do_single_fun_list;
  // A null parent leaves the constructor's parent in place.
  if (parent) setParent(parent);
  auto* layout = new QVBoxLayout(this);
  auto* frame = kiv::makeControl<QGroupBox>(kiv::batch::IDC_FRAME, this);
  auto* rows = new QVBoxLayout(frame);
  rows->setSpacing(kRowGap);
  layout->addWidget(frame);
  // The stretch takes the spare height, keeping the frame at the top.
  layout->addStretch(1);
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // The frame is the row's Qt parent and deletes it; m_pRows only points to it.
    m_pRows[ch] = new CDOSingleFunSet(m_pPort, m_strModel, m_nAddress, ch, m_pParams + ch, frame);
    rows->addWidget(m_pRows[ch]);
  }
  adjustSize();
  return true;
}
