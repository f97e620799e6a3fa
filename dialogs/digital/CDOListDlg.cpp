#include "dialogs/digital/CDOListDlg.h"

namespace {
constexpr int kFrame = 2595;
constexpr int kRowSpacing = 1;  // pixels between rows
}  // namespace

CDOListDlg::CDOListDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address,
                       int count, SDigitalChannelParam* records, QWidget* parent)
    : CLiveRowList(parent) {
  Build(kFrame, count, kRowSpacing, [&](int ch, QWidget* frame) {
    return new CDODlg(port, doc, model, address, ch, records + ch, frame);
  });
}
