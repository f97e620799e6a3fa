#pragma once
// Handler bodies that several acquiring analog pages share: the waveform snapshot command and the
// show/hide of a page whose edits follow its acquisition.
#include "platform/WinTypes.h"

#include <QDateTime>
#include <QString>

class CBaseDlgClass;
class QWidget;

namespace kiv {

// "<yyyyMMddHHmmss>_COM<com>_ID<address>_<model>_波形.bmp" for the given local time.
QString WaveSnapshotFileName(const QDateTime& localTime, int nComPort, int nAddress, const QString& strModel);

// The snapshot command: the panel's window copied into a picture, a save dialog (default
// extension "bmp", the picture filter, no overwrite question) proposing WaveSnapshotFileName, and
// on OK the picture saved in the format of the chosen name's extension. Cancel saves nothing.
// Returns the path saved to, or an empty text; the save result is not reported.
QString SaveWaveSnapshot(QWidget* pWavePanel, int nComPort, int nAddress, const QString& strModel,
                         const QDateTime& localTime = QDateTime::currentDateTime());

// The show/hide body: the page's visible flag follows the window; shown while its acquisition
// runs, the page is sent WM_PAGE_SHOW_DATA (wParam its raw codes, lParam its values) so that its
// edits show the last reading at once.
void ShowWindowWithData(CBaseDlgClass* pPage, bool bShow, int& bVisible, bool bRunning, WPARAM codes,
                        LPARAM values);

}  // namespace kiv
