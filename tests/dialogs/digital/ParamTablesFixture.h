/*
 * Sets up a DO or DI parameter table the way a page would, with the records, the channel list and
 * the recorder it works on. DOTable() and DITable() first refill the record vector, then make the
 * list on it, the recorder and last the table, which is handed pointers to all of them. A test
 * therefore changes records only after making its table, and the tables are torn down first. Run()
 * drives a device-wide button until its worker is done, and Fail() makes the module refuse one
 * block.
 */
#pragma once
// The DO and DI parameter tables over the simulated 4- and 16-channel DI/DO modules: tables made
// on live lists and a recorder, and a behaviour that refuses one block's reads or writes.
#include "dialogs/digital/CDIListDlg.h"
#include "dialogs/digital/CDIParamSetDlg.h"
#include "dialogs/digital/CDIParamSetListDlg.h"
#include "dialogs/digital/CDOListDlg.h"
#include "dialogs/digital/CDOParamSetDlg.h"
#include "dialogs/digital/CDOParamSetListDlg.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "sim/ModuleBehaviour.h"
#include "tests/dialogs/digital/DigitalRowsFixture.h"
#include "tests/support/Drive.h"

#include <memory>
#include <vector>

namespace paramtabletest {

using namespace digitaltest;
using namespace qmrmap;
using kiv::table::IDC_APPLY_ALL;
using kiv::table::IDC_EXPORT;
using kiv::table::IDC_GET_ALL;
using kiv::table::IDC_IMPORT;
using kiv::table::IDC_SET_ALL;
using kiv::table::IDC_SET_CHANNEL;

// Single bits, so that Recorder() can join both kinds in one mask.
constexpr int kDOKind = 8, kDIKind = 4;

// Answers requests of one function code that start inside one block with an exception.
class FailBlock : public sim::ModuleBehaviour {
 public:
  FailBlock(int block, bool writes) : m_first(blockAddr(block, 0)), m_writes(writes) {}
  // Reads the start of a Modbus request: address, function code, then the first register with its
  // high byte first.
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    // The length check comes first, as bytes up to f[3] are read below. Frames for another module
    // leave the fault as it is.
    if (n < 4 || f[0] != m.identity.address) return;
    const int start = (f[2] << 8) | f[3];
    // 5, 6, 15 and 16 are the Modbus write functions; any other code counts as a read.
    const bool write = f[1] == 5 || f[1] == 6 || f[1] == 15 || f[1] == 16;
    // Set anew for each request to this module, so the first one outside the block clears the
    // fault with 0. Only the start address counts: a request that begins before the block and runs
    // into it is answered.
    m.faults.exception = write == m_writes && start >= m_first && start < m_first + kBlockStride ? 4 : 0;
  }

 private:
  int m_first;
  bool m_writes;
};

class ParamTables : public DigitalRows {
 protected:
  // The tables hold pointers to the recorder, so they go before it, and the base class cleans up
  // last.
  void TearDown() override {
    m_do.reset();
    m_di.reset();
    m_recorder.reset();
    DigitalRows::TearDown();
  }

  CDOParamSetListDlg* DOTable(int count, int address = addr::kSmall) {
    // Anything a test put in the records before this is lost, and pointers into the old contents
    // no longer count.
    m_doRecords.assign(size_t(count), SDigitalChannelParam{});
    m_doList = Host(new CDOListDlg(m_port, Context(), Model(), address, count, m_doRecords.data(), m_host.get()));
    m_do = std::make_unique<CDOParamSetListDlg>(m_port, Context(), Model(), address, count, m_doRecords.data(),
                                                m_doList, Recorder(address));
    m_do->OnInitDialog();
    return m_do.get();
  }
  CDIParamSetListDlg* DITable(int count, int address = addr::kSmall) {
    m_diRecords.assign(size_t(count), SDIChannelData{});
    m_diList = Host(new CDIListDlg(m_port, Context(), Model(), address, count, m_diRecords.data(), m_host.get()));
    m_di = std::make_unique<CDIParamSetListDlg>(m_port, Context(), Model(), address, count, m_diRecords.data(),
                                                m_diList, Recorder(address));
    m_di->OnInitDialog();
    return m_di.get();
  }
  // The new recorder destroys the one before, so of a DO and a DI table only the one made last has
  // a live recorder.
  CSaveDataDlg_csv* Recorder(int address) {
    m_recorder = std::make_unique<CSaveDataDlg_csv>(1, address, Model(), nullptr, 1, kDIKind | kDOKind);
    m_recorder->Create();
    return m_recorder.get();
  }
  static QString Model() { return QStringLiteral("QMR-3452N"); }

  // Presses a device-wide button and waits for it to come back.
  static bool Run(CParamTableDlg* table, int button) {
    if (!kiv::test::click(table, button)) return false;
    // Both conditions are needed: the worker has ended and the button has been given back, so the
    // results can be checked.
    return kiv::test::waitUntil([&] { return !table->IsBusy() && kiv::isItemEnabled(table, button); });
  }
  static QString Text(CParamTableRow* row, int id) { return kiv::itemText(row, id); }
  // The behaviour stays attached to the module; several calls add up and there is no call here to
  // take one off.
  void Fail(int address, int block, bool writes) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<FailBlock>(block, writes));
      return 0;
    });
  }

  std::vector<SDigitalChannelParam> m_doRecords;
  std::vector<SDIChannelData> m_diRecords;
  CDOListDlg* m_doList = nullptr;
  CDIListDlg* m_diList = nullptr;
  // Declared before the tables, so even without TearDown() it would be destroyed after them.
  std::unique_ptr<CSaveDataDlg_csv> m_recorder;
  std::unique_ptr<CDOParamSetListDlg> m_do;
  std::unique_ptr<CDIParamSetListDlg> m_di;
};

}  // namespace paramtabletest
