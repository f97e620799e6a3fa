#include "dialogs/digital/CDIListDlg.h"

namespace {
constexpr int kFrame = 2535;
constexpr int kRowSpacing = 2;  // pixels between rows
}  // namespace

CDIListDlg::CDIListDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address,
                       int count, SDIChannelData* records, QWidget* parent)
    : CLiveRowList(parent) {
  Build(kFrame, count, kRowSpacing, [&](int ch, QWidget* frame) {
    return new CDIDlg(port, doc, model, address, ch, records + ch, frame);
  });
}
