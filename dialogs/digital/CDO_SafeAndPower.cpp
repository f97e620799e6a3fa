#include "dialogs/digital/CDO_SafeAndPower.h"

#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/RowPictures.h"
#include "pages/base/ChannelParams.h"

#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>

namespace {
namespace do_safe_and_power {

using namespace kiv::batch;

struct WholeModule {
  const char* model;
  int count;
};
constexpr WholeModule kWholeModule[] = {{"QMR-339D-K", 4}, {"QMR-339D-A", 6}};

// A row click's whole-module calls and texts, safe value then power-on value.
struct ByteCalls {
  int32_t (*get)(int32_t h, int32_t a, uint8_t* bytes, int32_t count);
  int32_t (*set)(int32_t h, int32_t a, const uint8_t* bytes, int32_t count);
  const char* getFailure;
  const char* setFailure;
  const char* done;
};
const ByteCalls kByteCalls[] = {
    {QMR8642K_GetDOSafeValue, QMR8642K_SetDOSafeValue, "获取DO安全值失败", "设置DO安全值失败", "设置DO安全值成功"},
    {QMR8642K_GetDOPowerOnValue, QMR8642K_SetDOPowerOnValue, "获取DO上电值失败", "设置DO上电值失败",
     "设置DO上电值成功"},
};

}  // namespace do_safe_and_power
}  // namespace

int CDO_SafeAndPower::WholeModuleCount(const QString& strModel) {
  using namespace do_safe_and_power;
  for (const WholeModule& m : kWholeModule)
    if (strModel == QLatin1String(m.model)) return m.count;
  return 0;
}

CDO_SafeAndPower::CDO_SafeAndPower(CBatchList& list, int nChannel) : CReadRow(list, nChannel) {
  QGridLayout* grid = Frame(QStringLiteral("DO%1").arg(nChannel), {});
  m_body.Build(grid, m_pBox, nChannel, kiv::digital::RowPictures(nullptr), [this](int which) { Toggle(which); });
}

void CDO_SafeAndPower::ShowReads(const kiv::batch::Reads& reads) {
  for (int which : {Body::kSafe, Body::kPower}) m_body.ShowRead(which, reads[size_t(which)]);
}

void CDO_SafeAndPower::ShowInitial(const kiv::batch::Reads& reads) {
  for (int which : {Body::kSafe, Body::kPower}) m_body.ShowRead(which, reads[size_t(which)], true);
}

// An unknown picture holds no value: set-all names the row and writes nothing.
kiv::batch::RowValues CDO_SafeAndPower::Values() const {
  using namespace do_safe_and_power;
  RowValues v{};
  for (int which : {Body::kSafe, Body::kPower})
    if (m_body.IsKnown(which)) v[which] = m_body.IsOn(which) ? 1 : 0;
  return v;
}

SDigitalChannelParam& CDO_SafeAndPower::Record() const {
  return static_cast<SDigitalChannelParam*>(m_list.m_pParams)[m_nChannel];
}

void CDO_SafeAndPower::Toggle(int which) {
  if (const int count = WholeModuleCount(m_list.m_strModel)) {
    ToggleWholeModule(which, count);
    return;
  }
  m_body.ToggleByRange(m_list.Handle(), m_list.m_nAddress, m_nChannel, Record(), which,
                       [this](const QString& text) { m_list.Log(text); });
}

void CDO_SafeAndPower::ToggleWholeModule(int which, int count) {
  using namespace do_safe_and_power;
  const ByteCalls& c = kByteCalls[which];
  // The states of all the model's outputs; a channel past them is sent too (the module refuses it).
  const int n = std::max(count, m_nChannel + 1);
  std::array<uint8_t, kMaxChannels> bytes{};
  if (!c.get(m_list.Handle(), m_list.m_nAddress, bytes.data(), n)) {
    m_list.Log(QString::fromUtf8(c.getFailure));
    return;
  }
  // The opposite of the byte just read, not of the record (which may be stale or never read).
  int32_t& field = Body::Field(Record(), which);
  bytes[size_t(m_nChannel)] = bytes[size_t(m_nChannel)] == 0 ? 1 : 0;
  if (!c.set(m_list.Handle(), m_list.m_nAddress, bytes.data(), n)) {
    m_list.Log(QString::fromUtf8(c.setFailure));
    return;
  }
  m_list.Log(QString::fromUtf8(c.done));
  field = bytes[size_t(m_nChannel)];
  m_body.Show(which, field != 0);
}
