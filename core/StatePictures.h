#pragma once
// The state pictures every page shows (switches, DI and DO lamps, alarm lamps), loaded once from the
// program's resources. White in the lamps becomes the dialog face colour, so they sit on any page.
#include "platform/WinTypes.h"

class QPixmap;

namespace kiv {

class StatePicture;

// Registers the program's resource file (pictures, icons); safe to call any number of times.
void InitResources();

class StatePictures {
 public:
  StatePictures() = default;
  ~StatePictures();
  StatePictures(const StatePictures&) = delete;
  StatePictures& operator=(const StatePictures&) = delete;

  // Loads the pictures once (needs a QApplication); the face colour is read from the palette.
  void LoadStateBitmaps();
  void DeleteStateBitmaps();
  bool IsLoaded() const { return m_hbmSwitchOn != nullptr; }
  // Every pixel whose red, green and blue are all 255 becomes m_crButtonFace.
  QPixmap* ReplaceWhiteWithFace(QPixmap* bitmap);
  // Gives `lamp` the three lamps: red for On, green for Off, grey for Unknown.
  void SetLampPictures(StatePicture* lamp) const;

  QPixmap* m_hbmSwitchOn = nullptr;
  QPixmap* m_hbmSwitchOff = nullptr;
  QPixmap* m_hbmDIOn = nullptr;
  QPixmap* m_hbmDIOff = nullptr;
  QPixmap* m_hbmDIUnknown = nullptr;
  QPixmap* m_hbmDOOn = nullptr;
  QPixmap* m_hbmDOOff = nullptr;
  QPixmap* m_hbmDOUnknown = nullptr;
  QPixmap* m_hbmDONone = nullptr;  // grey: an output its alarm drives, not the user
  QPixmap* m_hbmAlarmOn = nullptr;
  QPixmap* m_hbmAlarmOff = nullptr;
  QPixmap* m_hbmAlarmUnknown = nullptr;
  // The lamps of the alarm and input pages: red (in alarm, 23 x 23), green (watched, no alarm) and
  // grey (not watched), 22 x 22.
  QPixmap* m_hbmLampRed = nullptr;
  QPixmap* m_hbmLampGreen = nullptr;
  QPixmap* m_hbmLampGrey = nullptr;
  COLORREF m_crButtonFace = RGB(240, 240, 240);
};

}  // namespace kiv
