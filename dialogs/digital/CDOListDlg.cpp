/*
 * Builds the live output list by passing the row type, channel count and records to the shared row
 * builder.
 */
#include "dialogs/digital/CDOListDlg.h"

CDOListDlg::CDOListDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address,
                       int count, SDigitalChannelParam* records, QWidget* parent)
    : CLiveRowList(parent) {
  // Frame 2595, rows 1 pixel apart.
  BuildRows<CDODlg>(2595, count, 1, port, doc, model, address, records);
}
