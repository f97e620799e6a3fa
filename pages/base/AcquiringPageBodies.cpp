/*
 * Gives acquiring pages two shared handler bodies: one turns a waveform panel into a picture file
 * under a name built from time, port, address and model, the other records a page's visibility and
 * refreshes its edits.
 */
#include "pages/base/AcquiringPageBodies.h"

#include "pages/base/CBaseDlgClass.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Pictures.h"
#include "platform/WindowMessages.h"
#include "widgets/WaveSnapshot.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kiv {

QString WaveSnapshotFileName(const QDateTime& localTime, int nComPort, int nAddress, const QString& strModel) {
  return QStringLiteral("%1_COM%2_ID%3_%4_波形.bmp")
      .arg(localTime.toString(QStringLiteral("yyyyMMddHHmmss")))
      .arg(nComPort)
      .arg(nAddress)
      .arg(strModel);
}

QString SaveWaveSnapshot(QWidget* pWavePanel, int nComPort, int nAddress, const QString& strModel,
                         const QDateTime& localTime) {
  if (!pWavePanel) return {};
  // Grabbed before the dialog opens, so the file holds the waveform as it was at the command, not
  // after the user has picked a name.
  const QImage picture = pWavePanel->grab().toImage();
  FileDialogOptions o;
  o.defaultExt = QStringLiteral("bmp");
  o.fileName = WaveSnapshotFileName(localTime, nComPort, nAddress, strModel);
  o.filter = kWaveSnapshotFilter;
  o.overwritePrompt = false;
  const QString path = saveFileName(nullptr, o);
  if (path.isEmpty()) return {};
  saveImage(picture, path);
  return path;
}

void ShowWindowWithData(CBaseDlgClass* pPage, bool bShow, int& bVisible, bool bRunning, WPARAM codes,
                        LPARAM values) {
  // Set before the message goes out, so its handler already finds the page marked visible; hiding
  // sends nothing.
  bVisible = bShow ? 1 : 0;
  if (bShow && bRunning) sendMessage(pPage, WM_PAGE_SHOW_DATA, codes, values);
}

}  // namespace kiv
