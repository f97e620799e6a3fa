// Numbering of the eight-bus sensor page: manual and automatic numbering, module reset, and the
// numbering file (export; load by recognising the sensors, or record by record).
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/ChannelIni.h"
#include "pages/temperature_weighing/CHandNumber.h"
#include "pages/temperature_weighing/CPropertyPage3574CH0.h"
#include "pages/temperature_weighing/CQMR3574.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QTabWidget>

#include <algorithm>
#include <cstring>

namespace {
namespace qmr3574_numbering {

using namespace kiv::sensors;

constexpr int kNumberingTimeoutMs = 2000;
constexpr int kManualMode = 0, kAutoMode = 1;
}  // namespace qmr3574_numbering
}  // namespace

// The slots whose records were never read are asked for again, their failures logged as at
// loading; the lists show what came. True when every record is then read.
bool CQMR3574::ReadRecordsNotRead() {
  if (TableComplete()) return true;
  Params p;
  if (m_Module.readsSingleRecords) {
    for (int i = 0; i < kSensors; ++i) {
      if (m_Records[size_t(i)]) continue;
      SSensorParam record{};
      p.records[size_t(i)] = kiv::FromCall(QMR8642K_GetSingleSensorPara(Handle(), m_nAddress, i, &record), record);
      if (!p.records[size_t(i)]) Log(QStringLiteral("读取传感器%1参数失败").arg(i));
    }
  } else if (!ReadTable(Handle(), m_nAddress, p)) {
    Log(QStringLiteral("读取传感器参数失败"));
  }
  bool came = false;
  for (int i = 0; i < kSensors; ++i) {
    if (m_Records[size_t(i)] || !p.records[size_t(i)]) continue;
    m_Records[size_t(i)] = p.records[size_t(i)];
    came = true;
  }
  if (came) ShowTableEverywhere();
  return TableComplete();
}

bool CQMR3574::NumberInUse(int number) const {
  const QString text = QString::number(number);
  return std::any_of(m_pChannels.begin(), m_pChannels.end(),
                     [&](const CPropertyPage3574CH0* tab) { return tab->GetSensorNumbers().contains(text); });
}

void CQMR3574::OnBnClickedManualNumber() {
  using namespace qmr3574_numbering;
  CPropertyPage3574CH0* tab = SelectedBusTab();
  if (!tab) return;  // the overview has no sensor to number
  int sequence = 0, number = 0;
  if (!tab->GetSelectedSensor(sequence, number)) {
    Log(QStringLiteral("请选择具体要修改的传感器"));
    return;
  }
  m_bySelChannel = uint8_t(tab->Channel());
  m_bySelSequence = uint8_t(sequence);
  m_byCurrentNumber = uint8_t(number);
  CHandNumber dlg(this, this);
  if (dlg.DoModal() != kiv::IDOK) return;
  // A slot never read may hold the number: no numbering until every slot is read.
  if (!ReadRecordsNotRead()) return;
  if (NumberInUse(m_byNewNumber)) {
    SendOperationLog(QStringLiteral("存在相同的编号,请重新修改!"));
    return;
  }
  const uint8_t fourth = m_Module.sendsCurrentNumber ? m_byCurrentNumber : 0;
  if (QMR8642K_SetSensorSerialNumber(Handle(), m_nAddress, m_bySelChannel, m_bySelSequence, m_byNewNumber, fourth,
                                     kManualMode, m_Module.manualTimeoutMs)) {
    Log(QStringLiteral("手动修改编号成功"));
    StartParamRead(kManualSettleMs);
  } else {
    Log(QStringLiteral("手动修改编号失败"));
  }
}

void CQMR3574::OnBnClickedAutoNumber() {
  using namespace qmr3574_numbering;
  EnableControls(false);
  if (!QMR8642K_SetSensorSerialNumber(Handle(), m_nAddress, m_bySelChannel, m_bySelSequence, m_byNewNumber, 0,
                                      kAutoMode, kNumberingTimeoutMs)) {
    SendOperationLog(QStringLiteral("自动编号失败"));
    EnableControls(true);  // nothing changed: the page stays usable
    return;
  }
  SendOperationLog(QStringLiteral("自动编号成功"));
  SendOperationLog(QStringLiteral("传感器参数加载中..."));
  StartParamRead(m_Module.autoNumberingMs);
}

void CQMR3574::OnBnClickedReset() {
  if (QMR8642K_TempResetModule(Handle(), m_nAddress))
    Log(QStringLiteral("复位当前模块成功,请重新搜索模块"));
  else
    Log(QStringLiteral("复位当前模块失败"));
}

// A table not read whole gives no file: the file would tell the slots not read as holding no sensor.
void CQMR3574::OnBnClickedExport() {
  using namespace qmr3574_numbering;
  if (!TableComplete()) {
    Log(QStringLiteral("导出传感器编号失败!"));
    return;
  }
  const QString outcome = AskAndExportNumbering(this, m_strModel + QStringLiteral(".ini"), ShownTable());
  if (!outcome.isEmpty()) Log(outcome);
}

void CQMR3574::OnBnClickedLoad() {
  using namespace qmr3574_numbering;
  Log(QStringLiteral("开始加载传感器编号，请耐心等待"));
  const QString path =
      AskLoadPath(this, m_Module.recognisesOnLoad ? QStringLiteral("QMR3574.ini") : m_strModel + QStringLiteral(".ini"));
  if (path.isEmpty()) {
    Log(QStringLiteral("开始加载传感器编号结束"));
    return;
  }
  LoadJob job{Handle(), m_nAddress, m_bySelChannel, m_bySelSequence, m_byNewNumber,
              m_Module.autoNumberingMs, m_Module.recognisesOnLoad, {}};
  const kiv::Profile file(path);
  // A file with a value the check refuses loads nothing: the box names them.
  kiv::batch::ImportRefusals bad;
  const StoredKeys keys = job.recognise ? StoredKeys::All : StoredKeys::WithTemperature;
  for (int n = 0; n < kSensors; ++n)
    if (auto s = ReadStoredSensor(file, n, bad, keys)) job.sensors.push_back(*s);
  if (!bad.Empty()) {
    bad.Report(path);
    Log(QStringLiteral("开始加载传感器编号结束"));
    return;
  }
  EnableControls(false);
  m_pLoadWorker->start(std::move(job));
}

CQMR3574::Loaded CQMR3574::LoadStep(const LoadJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3574_numbering;
  Loaded out;
  out.table.fill(kiv::ReadOf(EmptyRecord()));  // a plain load: the file's sensors, no other
  if (job.recognise) {
    out.done = RecogniseAndLoad(job, cycle, out);
  } else {
    PlainLoad(job, cycle, out);
    out.done = true;
  }
  cycle.log(QStringLiteral("开始加载传感器编号结束"));
  return out;
}

// The module numbers the sensors it finds; every sensor of the file must be among them (by ID)
// before any is renumbered, so that a file of other sensors changes nothing more. Once the module
// has numbered them, the page's table is what it found (with the numbers set from the file since;
// not read when the table could not be read, so that the next read asks for it). True when every
// step was done.
bool CQMR3574::RecogniseAndLoad(const LoadJob& job, kiv::WorkerCycle& cycle, Loaded& out) {
  using namespace qmr3574_numbering;
  const QString refused = QStringLiteral("识别传感器失败，无法正常加载!");
  if (!QMR8642K_SetSensorSerialNumber(job.hDevice, job.address, job.channel, job.sequence, job.newNumber, 0,
                                      kAutoMode, kNumberingTimeoutMs)) {
    cycle.log(refused);
    return false;
  }
  if (job.pauseMs > 0 && !cycle.pause(job.pauseMs)) return false;  // the module is still numbering
  out.renumbered = true;
  Params read;
  if (!ReadTable(job.hDevice, job.address, read)) {  // every record, to match the file's IDs
    out.table.fill({});  // what the module numbered is not known: asked again at the next read
    cycle.log(refused);
    return false;
  }
  std::array<SSensorParam, kSensors> found;
  for (int i = 0; i < kSensors; ++i) found[size_t(i)] = read.records[size_t(i)].Value();  // every one came
  cycle.log(QStringLiteral("识别传感器成功!"));
  const bool done = NumberFromFile(job, cycle, found);
  for (int i = 0; i < kSensors; ++i) out.table[size_t(i)] = kiv::ReadOf(found[size_t(i)]);
  return done;
}

bool CQMR3574::NumberFromFile(const LoadJob& job, kiv::WorkerCycle& cycle, std::array<SSensorParam, kSensors>& found) {
  using namespace qmr3574_numbering;
  for (const StoredSensor& s : job.sensors) {
    const bool present = std::any_of(found.begin(), found.end(), [&](const SSensorParam& r) {
      return !IsEmpty(r) && std::memcmp(Id(r), s.id.data(), 8) == 0;
    });
    if (!present) {
      cycle.log(QStringLiteral("配置文件内第%1号传感器ID号与所接传感器ID号不一致,加载失败!").arg(s.number));
      return false;
    }
  }
  for (const StoredSensor& s : job.sensors) {
    if (cycle.stopping()) return false;
    if (IsEmptyNumber(s.number)) continue;  // its automatic number stays
    if (!QMR8642K_SetSensorSerialNumber(job.hDevice, job.address, uint8_t(s.channel), uint8_t(s.sequence),
                                        uint8_t(s.number), 0, kManualMode, kNumberingTimeoutMs)) {
      cycle.log(QStringLiteral("设置加载的第%1号传感器失败!").arg(s.number));
      return false;
    }
    for (SSensorParam& r : found)
      if (!IsEmpty(r) && Channel(r) == s.channel && Sequence(r) == s.sequence) r.b[0] = uint8_t(s.number);
  }
  cycle.log(QStringLiteral("加载配置成功!"));
  return true;
}

void CQMR3574::PlainLoad(const LoadJob& job, kiv::WorkerCycle& cycle, Loaded& out) {
  using namespace qmr3574_numbering;
  for (const StoredSensor& s : job.sensors) {
    if (cycle.stopping()) return;
    if (!QMR8642K_LoadSensorConfigure(job.hDevice, job.address, s.number, s.channel, s.sequence, s.id.data())) {
      cycle.log(QStringLiteral("加载传感器参数失败(序号=%1)").arg(s.section));
      continue;
    }
    if (s.number >= kSensors) continue;
    out.table[size_t(s.number)] = kiv::ReadOf(RecordOf(s));
  }
}

void CQMR3574::OnLoaded(const Loaded& l) {
  if (l.done || l.renumbered) {
    m_Records = l.table;
    ShowTableEverywhere();
  }
  EnableControls(true);
}
