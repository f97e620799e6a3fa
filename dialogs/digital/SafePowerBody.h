#pragma once
// The body the two safe/power-on rows share (the single-function row and the batch-list row):
// in the row's group box, the column captions (channel 0's row only) over two state pictures,
// 2608 the safe value and 2609 the power-on value. The state a picture stands for is the state it
// keeps, not the bitmap it shows.
#include "pages/base/ReadValue.h"

#include <QString>

#include <cstdint>
#include <functional>

class QGridLayout;
class QWidget;
struct SDigitalChannelParam;
namespace kiv {
class StatePicture;
class StatePictures;
}  // namespace kiv

namespace kiv::digital {

class SafePowerBody {
 public:
  enum { IDC_SAFE = 2608, IDC_POWER = 2609, IDC_SAFE_CAPTION = 2622, IDC_POWER_CAPTION = 2623 };
  enum Which { kSafe = 0, kPower = 1 };

  // Fills grid rows 0 (captions) and 1 (pictures) of the row's group box; a click reports which picture.
  void Build(QGridLayout* grid, QWidget* box, int channel, kiv::StatePictures& pictures,
             const std::function<void(int which)>& onClick);
  void Show(int which, bool on);
  // A value not read shows the unknown picture; else on for a nonzero value, or (onlyOne) for the
  // value 1 only.
  void ShowRead(int which, const kiv::ReadValue<int32_t>& value, bool onlyOne = false);
  // A record's field: below 0 it was never read.
  void ShowValue(int which, int32_t value, bool onlyOne = false);
  bool IsOn(int which) const;
  bool IsKnown(int which) const;
  // The first look of a row: a picture is on only for the value 1.
  void ShowRecord(const SDigitalChannelParam& record);

  // Field 31 (safe) or 32 (power-on) of the record.
  static int32_t& Field(SDigitalChannelParam& record, int which);

  // The per-channel click through the range calls: the opposite state (1 when the field is 0) is
  // written for this channel alone; on success the field and the picture take it, else `log`
  // gets the failure text and nothing changes. A field never read is read first (nothing is
  // written when that read fails).
  void ToggleByRange(int32_t handle, int address, int channel, SDigitalChannelParam& record, int which,
                     const std::function<void(const QString&)>& log);

 private:
  kiv::StatePicture* m_pPictures[2] = {};
};

}  // namespace kiv::digital
