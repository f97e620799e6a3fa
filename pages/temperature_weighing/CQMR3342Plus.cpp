/*
 * Extends a polling page with an ambient temperature and humidity, read once the channels
 * themselves have come. The worker's step calls the base step, then adds two values to the
 * reading; the page shows them in read-only edits and appends them to the CSV row. The read type
 * chosen in the combo reaches the worker through a shared atomic flag, so a change needs no
 * restart.
 */
#include "pages/temperature_weighing/CQMR3342Plus.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using kiv::one_template::SReading;
using kiv::one_template::SReadSnapshot;

namespace {

constexpr int kTemperatureFloat = 5000, kHumidityFloat = 5002, kTemperatureTenths = 5004, kHumidityTenths = 5005;
constexpr int kEditW = 40;  // dialog units

// Each value as read: a refused register is not read (not its last value, not 0).
std::array<kiv::ReadValue<float>, 2> ReadAmbient(const SReadSnapshot& s, const CQMR3342Plus::SAmbient& a,
                                                 kiv::WorkerCycle& cycle) {
  const QString failures[2] = {QStringLiteral("读取环境温度失败"), QStringLiteral("读取环境湿度失败")};
  const int floats[2] = {kTemperatureFloat, kHumidityFloat}, tenths[2] = {kTemperatureTenths, kHumidityTenths};
  std::array<kiv::ReadValue<float>, 2> out;
  for (size_t i = 0; i < 2; ++i) {
    if (a.floatRead) {
      float v = 0;
      const bool ok = QMR8642K_ReadMultiRegsFloat32(s.handle, s.address, floats[i], 1, &v) != 0;
      out[i] = kiv::FromCall(ok, v);
    } else {
      uint16_t reg = 0;
      const bool ok = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, tenths[i], 1, &reg) != 0;
      // The register holds signed tenths: 0xFFF6 becomes -10 and then -1.0, where an unsigned
      // conversion would give 6552.6.
      out[i] = kiv::FromCall(ok, float(int16_t(reg)) / 10.0f);
    }
    // The loop goes on after a failure, so a refused temperature does not cost the humidity.
    if (!out[i]) cycle.fail(failures[i]);
  }
  return out;
}

QString Tenths(float v) { return QString::asprintf("%.1f", double(v)); }

}  // namespace

CQMR3342Plus::CQMR3342Plus(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COneTemplatePage(kiv::temperature_weighing::kModel3342Plus, row, nComPort, nAddress) {}

// The read type, then the temperature and the humidity.
void CQMR3342Plus::CreateExtraControls(QWidget* outer, QHBoxLayout* row) {
  auto* type = kiv::makeControl<QComboBox>(IDC_READ_TYPE, outer);
  for (const char* text : {"整型", "浮点型"}) type->addItem(QString::fromUtf8(text));
  // Index 0 matches floatRead's initial false; activated comes only from the user's choice, so
  // this selection does not run the handler.
  kiv::setComboSelection(type, 0);
  QObject::connect(type, qOverload<int>(&QComboBox::activated), this,
                   [ambient = m_pAmbient](int index) { ambient->floatRead = index == 1; });
  row->addWidget(new QLabel(QStringLiteral("读取类型"), outer));
  row->addWidget(type);
  for (auto [caption, id] : {std::pair{"环境温度", IDC_TEMPERATURE}, {"环境湿度", IDC_HUMIDITY}}) {
    row->addSpacing(kiv::dluX(outer->font(), 8));
    row->addWidget(new QLabel(QString::fromUtf8(caption), outer));
    QLineEdit* edit = kiv::form::edit(id, outer, kEditW);
    edit->setReadOnly(true);
    row->addWidget(edit);
  }
  row->addStretch(1);
}

// After each good reading of the channels.
COneTemplatePage::ReadWorker::Step CQMR3342Plus::ReadStep() const {
  // The step holds its own share of the flag and a copy of the base step, so it does not reach
  // into the page while it runs.
  return [plain = COneTemplatePage::ReadStep(), ambient = m_pAmbient](const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
    SReading r = plain(s, cycle);
    if (!r.channels) return r;
    r.ambient = ReadAmbient(s, *ambient, cycle);
    return r;
  };
}

void CQMR3342Plus::OnPageShowData(const Reading& r) {
  COneTemplatePage::OnPageShowData(r);
  kiv::ShowRead(this, IDC_TEMPERATURE, r.ambient[0].Map(Tenths));
  kiv::ShowRead(this, IDC_HUMIDITY, r.ambient[1].Map(Tenths));
}

// Temperature before humidity, the order in which AddRowFields writes the values; change both
// together.
void CQMR3342Plus::AddColumns(QString& header) const {
  header += PadCsvField(QStringLiteral("温度"));
  header += PadCsvField(QStringLiteral("湿度"));
}

void CQMR3342Plus::AddRowFields(CRecordRow& row, const Reading& r) const {
  row.Field(r.ambient[0], Tenths).Field(r.ambient[1], Tenths);
}
