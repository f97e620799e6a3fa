#pragma once
// Base of the three-phase meter pages polled by a reader: one model row says where the codes come
// from (library calls or the short block), the variants, which ratios exist, the full-scale
// firmware, the header titles and the environment edits. The variant, ranges, ratios and precision
// are read in one pass at page start. Start takes the read interval (whole seconds) from edit 1357;
// the reader decodes each cycle itself and hands the window its display list and CSV row by value;
// the window shows the list and writes the row. Settings a user changes while it runs apply from
// its next cycle, and only once the module took them.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "pages/energy_2/Models.h"

#include <QDateTime>

#include <memory>
#include <mutex>
#include <vector>

namespace kiv::energy_2 {

// The conversion settings the window keeps and the reader reads anew every cycle.
class LiveRules {
 public:
  void Set(const kiv::energy::SRules& rules) {
    std::lock_guard lock(m_mutex);
    m_rules = rules;
  }
  kiv::energy::SRules Get() const {
    std::lock_guard lock(m_mutex);
    return m_rules;
  }

 private:
  mutable std::mutex m_mutex;
  kiv::energy::SRules m_rules;
};

// What a run of the reader needs, taken on the UI thread at Start.
struct SReaderJob {
  int32_t handle = -1;
  int address = 0;
  int run = 0;
  const SReaderMeterModel* model = nullptr;
  bool environment = false;  // the T / AT variant: temperature and humidity as well
  bool extra = false;        // the row's further reads
  std::shared_ptr<const LiveRules> rules;
};

// One cycle as the reader decoded it.
struct SReaderCycle {
  int run = 0;
  QDateTime time;
  std::vector<SDisplayEntry> list;  // at most kMaxDisplayEntries
  std::vector<SRowField> row;       // the fields after the time, in the header's order

  // A value of one of the cycle's reads, at the cycle's time: not read when the read was not, or
  // when the text is empty (a conversion that lacks a setting).
  template <class T, class F>
  kiv::ReadText Value(const kiv::ReadValue<T>& read, F&& text) const {
    return read ? kiv::energy::ConvertedRead(true, text(read.Value()), time) : kiv::ReadText();
  }
  // Something was read: the list is shown and the row written (a failed cycle has neither).
  bool Came() const { return !list.empty(); }
  void Show(int id, const kiv::ReadText& value) {
    if (list.size() < size_t(kMaxDisplayEntries)) list.push_back({id, value});
  }
};

// Worker thread: one cycle of a reader meter.
SReaderCycle ReadReaderMeter(const SReaderJob& job, kiv::WorkerCycle& cycle);
// The text of a quantity's code by the reader meters' rules: the kilo rule on powers, unsigned
// counted energies.
QString ReaderText(int quantity, uint32_t code, const kiv::energy::SRules& rules);

}  // namespace kiv::energy_2

class CReaderMeterPage : public CEnergyMeterPage {
 public:
  ~CReaderMeterPage() override;

  const kiv::energy_2::SReaderMeterModel& Model() const { return m_Model; }
  QString BuildCsvHeader() const override;
  void OnBnClickedSetRange() override;
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedClearData();

  // Cycles delivered in this run or an earlier one (shown or failed), and those shown (tests).
  int Cycles() const { return m_nCycles; }
  int CyclesShown() const { return m_nCyclesShown; }
  bool ReaderRunning() const { return m_Reader.isRunning(); }
  // The reader's pause between cycles as taken at Start, in ms.
  int IntervalMs() const { return m_Reader.interval(); }

 protected:
  CReaderMeterPage(const kiv::energy_2::SReaderMeterModel& model, const kiv::pages::PageRow& row, int nComPort,
                   int nAddress);

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  Snapshot TakeSnapshot() const override { return {}; }  // timer 1 is not used
  bool ShowReading(const Reading&, kiv::energy::CsvRow&) override { return false; }
  kiv::energy::EnergyForm Form() const override;
  void TakePeriod() override;
  void StartReading() override;
  void StopReading() override;

  // ---- model hooks ----
  // More reads for the start pass, and their results.
  virtual void ExtendStartJob(kiv::energy::SStartJob&) const {}
  virtual void TakeStartExtras(const kiv::energy::SStartRead&) {}
  // The row's further reads run in this run.
  virtual bool ReadsExtras() const { return false; }

 private:
  void TakeStart(const kiv::energy::SStartRead& pass);
  void PublishRules();
  void OnCycle(const kiv::energy_2::SReaderCycle& c);
  bool RatioShown(const kiv::energy_2::SRatioControls& controls);

  const kiv::energy_2::SReaderMeterModel& m_Model;
  kiv::energy::RepeatedStart m_StartPass;  // asked again while it left settings not read
  kiv::PageWorker<kiv::energy_2::SReaderJob, kiv::energy_2::SReaderCycle> m_Reader;
  std::shared_ptr<kiv::energy_2::LiveRules> m_pRules = std::make_shared<kiv::energy_2::LiveRules>();
  int m_nCycles = 0;
  int m_nCyclesShown = 0;
};
