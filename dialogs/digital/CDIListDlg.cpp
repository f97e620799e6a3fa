/*
 * Builds the live DI list by having BuildRows make one CDIDlg per channel over the page's records.
 */
#include "dialogs/digital/CDIListDlg.h"

CDIListDlg::CDIListDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address,
                       int count, SDIChannelData* records, QWidget* parent)
    : CLiveRowList(parent) {
  // Frame 2535, rows 2 pixels apart.
  BuildRows<CDIDlg>(2535, count, 2, port, doc, model, address, records);
}
