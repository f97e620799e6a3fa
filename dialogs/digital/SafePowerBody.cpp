/*
 * Draws a channel's safe and power-on states as two clickable pictures and switches them on the
 * module. Build must run first, since the other methods use the picture pointers it stores. Values
 * reach the pictures through ShowValue and ShowRead, which turn a number into on, off or unknown,
 * while a click is only reported to the callback. ToggleByRange does the device work, with
 * kColumns supplying the calls and texts of each column.
 */
#include "dialogs/digital/SafePowerBody.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32_calls.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QGridLayout>
#include <QLabel>

namespace kiv::digital {
namespace {
namespace safe_power_body {

struct Column {
  int pictureId, captionId;
  const char* caption;
  const char* rangeFailure;  // the per-channel write
  int32_t (*rangeSet)(int32_t h, int32_t a, const int32_t* values, int32_t first, int32_t last);
  const char* readFailure;
  int32_t (*rangeGet)(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
};
// Indexed by SafePowerBody::Which, so the safe row must stay first (kSafe = 0) and the power-on
// row second (kPower = 1).
const Column kColumns[] = {
    {SafePowerBody::IDC_SAFE, SafePowerBody::IDC_SAFE_CAPTION, "安全值", "设置安全值失败", QMR8642K_DOSetSafeStat,
     "获取安全值失败", QMR8642K_DOGetSafeStat},
    {SafePowerBody::IDC_POWER, SafePowerBody::IDC_POWER_CAPTION, "上电值", "设置上电值失败", QMR8642K_DOSetPowerOnStat,
     "获取上电值失败", QMR8642K_DOGetPowerOnStat},
};

}  // namespace safe_power_body
}  // namespace

void SafePowerBody::Build(QGridLayout* grid, QWidget* box, int channel, kiv::StatePictures& pictures,
                          const std::function<void(int which)>& onClick) {
  using namespace safe_power_body;
  for (int which : {kSafe, kPower}) {
    const Column& c = kColumns[which];
    // Every row's column as wide as row 0's caption: the pictures stand under their captions.
    grid->setColumnMinimumWidth(which, box->fontMetrics().horizontalAdvance(QString::fromUtf8(c.caption)) + 8);
    if (channel == 0)
      grid->addWidget(kiv::makeControl<QLabel>(c.captionId, QString::fromUtf8(c.caption), box), 0, which,
                      Qt::AlignHCenter);
    auto* picture = kiv::makeControl<kiv::StatePicture>(c.pictureId, box);
    picture->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);
    // The lambda holds its own copies of the callback and the column number, because the reference
    // parameter and the loop variable are gone by the time of a click. With box as context, the
    // connection ends when box is destroyed.
    QObject::connect(picture, &kiv::StatePicture::clicked, box, [onClick, which] { onClick(which); });
    grid->addWidget(picture, 1, which, Qt::AlignHCenter);
    m_pPictures[which] = picture;
  }
}

void SafePowerBody::Show(int which, bool on) { m_pPictures[which]->setOn(on); }

void SafePowerBody::ShowRead(int which, const kiv::ReadValue<int32_t>& value, bool onlyOne) {
  kiv::ShowRead(m_pPictures[which], value.Map([onlyOne](int32_t v) { return onlyOne ? v == 1 : v != 0; }));
}

// For example, -1 shows unknown and 0 shows off, while 2 shows on by default but off with onlyOne.
void SafePowerBody::ShowValue(int which, int32_t value, bool onlyOne) {
  ShowRead(which, value < 0 ? kiv::ReadValue<int32_t>() : kiv::ReadOf(value), onlyOne);
}

bool SafePowerBody::IsOn(int which) const { return m_pPictures[which]->state() == kiv::PictureState::On; }

bool SafePowerBody::IsKnown(int which) const { return m_pPictures[which]->state() != kiv::PictureState::Unknown; }

void SafePowerBody::ShowRecord(const SDigitalChannelParam& record) {
  ShowValue(kSafe, record.nSafeValue, true);
  ShowValue(kPower, record.nPowerOnValue, true);
}

// Returns a reference into the caller's record, so assigning to the result changes the record
// itself.
int32_t& SafePowerBody::Field(SDigitalChannelParam& record, int which) {
  return which == kSafe ? record.nSafeValue : record.nPowerOnValue;
}

void SafePowerBody::ToggleByRange(int32_t handle, int address, int channel, SDigitalChannelParam& record,
                                  int which, const std::function<void(const QString&)>& log) {
  using namespace safe_power_body;
  if (Field(record, which) < 0) {  // the opposite of a state never read is no state
    int32_t held = -1;
    if (!kColumns[which].rangeGet(handle, address, &held, channel, channel)) {
      log(QString::fromUtf8(kColumns[which].readFailure));
      return;
    }
    // Kept even if the write below fails: the field then holds what the module reported.
    Field(record, which) = held;
  }
  // Any nonzero field counts as on: 0 becomes 1, while 1 or 5 becomes 0.
  const int32_t state = Field(record, which) == 0 ? 1 : 0;
  if (!kColumns[which].rangeSet(handle, address, &state, channel, channel)) {
    // Redraws from the field, so a picture that was unknown before the read above now shows the
    // state just read.
    ShowValue(which, Field(record, which));
    log(QString::fromUtf8(kColumns[which].rangeFailure));
    return;
  }
  // Stored only after the module accepted the write, so the next click toggles from the state it
  // took.
  Field(record, which) = state;
  Show(which, state != 0);
}

}  // namespace kiv::digital
