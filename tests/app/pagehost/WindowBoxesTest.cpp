// The windows a page opens (each kind once, on its page's simulated module gone silent): their
// boxes are titled with the page's module as the page's own are, also those of a window's own
// worker, and a failed module call there is also a row of the operation log with the module's
// model and address. The alarm window refuses a value over a range the page never read. A page's
// own boxes, over none of its windows, are titled with its module too.
#include "app/PageFactory.h"
#include "dialogs/analog/CAIChannelSetDialog.h"
#include "dialogs/analog/CDialogSelfUnit.h"
#include "pages/analog_in_1/CQMR3444_TwoPoint.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadingState.h"
#include "pages/dio_older/CQMR3958.h"
#include "pages/energy_1/CPowerModulePage.h"
#include "pages/energy_2/Models.h"
#include "pages/energy_3/CMeterAlarmDlg.h"
#include "pages/energy_3/CRegisterMapMeterPage.h"
#include "pages/family_bases/CAlarmAIPage.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "pages/family_bases/CCalibratel_AI.h"
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/later_series/CQMR3142.h"
#include "pages/later_series/CQMR3142_AI.h"
#include "pages/later_series/CQMR3142_AI_Set.h"
#include "pages/temperature_weighing/CHandNumber.h"
#include "pages/temperature_weighing/CQMR3574.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/SimulatedPort.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t k3874V2 = 0x8A43E6F4, k3672AC = 0x2406A702, k3444 = 0x3444, k3574 = 0x3574,
                   k3908C1 = 0x359600BD;
// Pages whose own boxes (no window of theirs) are tried.
constexpr uint32_t k3958 = 0x3958, k3210H = 0x4210, k3275D = 0xC844A5BE, k3176N = 0x2176, k3142 = 0x3142;
constexpr int kAlarmSettingsButton = 1358;

using kiv::test::IsWrite;

class WindowBoxes : public kiv::test::SimulatedPort {
 public:
  // The window a case made (a modal one is made by the page on its stack), closed before its page.
  void Keep(std::unique_ptr<QWidget> window) { m_window = std::move(window); }
  // What came before this is not the case's.
  void Forget() {
    m_boxes.clear();
    ClearLog();
  }
  // The case's module answers again.
  void Answer(CBaseDlgClass* page) { SetSilent(page->m_nAddress, false); }

 protected:
  void SetUp() override {
    for (kiv::pages::PageCreatorTable table : kiv::pages::FamilyCreatorTables())
      m_allCreators.insert(m_allCreators.end(), table.begin(), table.end());
    m_creators = m_allCreators;
    int address = 1;
    for (uint32_t code : {k3874V2, k3672AC, k3444, k3574, k3908C1, k3958, k3210H, k3275D, k3176N, k3142})
      m_modules.push_back({address++, code});
    SimulatedPort::SetUp();
  }
  void TearDown() override {
    m_window.reset();  // before its page
    SimulatedPort::TearDown();
  }
  int AddressOf(uint32_t code) const {
    for (const kiv::test::BusModule& m : m_modules)
      if (m.code == code) return m.address;
    return 0;
  }
  size_t Writes() {
    size_t n = 0;
    for (const QByteArray& f : SentFrames()) n += IsWrite(f) ? 1 : 0;
    return n;
  }

  std::unique_ptr<QWidget> m_window;

 private:
  std::vector<kiv::pages::PageCreatorEntry> m_allCreators;
};

struct Case {
  const char* name;
  uint32_t code;
  bool rangesUnread;  // the page's read of its ranges fails (QMR-3874V2: holding registers 136..143)
  // Opens the window over the page and does what ends in `box`.
  std::function<void(WindowBoxes&, CBaseDlgClass*)> act;
  const char* box;
  const char* row = nullptr;  // the failure's row; none: no module call failed
};

template <class Page>
Page* As(CBaseDlgClass* page) {
  auto* p = dynamic_cast<Page*>(page);
  EXPECT_NE(p, nullptr);
  return p;
}

TEST_F(WindowBoxes, ABoxOfAWindowAPageOpenedNamesItsModuleAndAFailedCallIsLogged) {
  static std::array<SAnalogChannelParam, 8> records{};
  static CQMR3444_TwoPoint::Temps first{}, second{};
  const Case cases[] = {
      {"alarm settings: its worker's reads", k3874V2, false,
       [](WindowBoxes&, CBaseDlgClass* page) {
         CAlarmSettingsDlg* d = As<CAlarmAIPage>(page)->AlarmDialog();
         ASSERT_NE(d, nullptr);
         // The button is usable once the page's first reads are over (they wait out time-outs here).
         ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::click(page, kAlarmSettingsButton); }));
         ASSERT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() == 1; }));
       },
       "获取AI上限报警模式失败\n获取AI下限报警模式失败\n获取AI平均值上限报警模式失败\n获取AI平均值下限报警模式失败\n"
       "获取上限报警值失败\n获取下限报警值失败\n获取平均值上限报警值失败\n获取平均值下限报警值失败",
       "获取平均值下限报警值失败"},
      {"alarm settings: a mode written", k3874V2, false,
       [](WindowBoxes&, CBaseDlgClass* page) {
         CAlarmSettingsDlg* d = As<CAlarmAIPage>(page)->AlarmDialog();
         // The button is usable once the page's first reads are over (they wait out time-outs here).
         ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::click(page, kAlarmSettingsButton); }));
         ASSERT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() == 1; }));
         ASSERT_TRUE(kiv::test::choose(d, kiv::history_ai::kEightChannelAlarmDialogIds.hiMode[3], 1));
       },
       "设置上限报警模式失败", "设置上限报警模式失败"},
      {"alarm settings: a value over a range never read (last on its module)", k3874V2, true,
       [](WindowBoxes& t, CBaseDlgClass* page) {
         CAlarmSettingsDlg* d = As<CAlarmAIPage>(page)->AlarmDialog();
         // The button is usable once the page's first reads are over (they wait out time-outs here).
         ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::click(page, kAlarmSettingsButton); }));
         ASSERT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() == 1; }));
         t.Forget();
         const kiv::history_ai::SAlarmDialogIds& ids = kiv::history_ai::kEightChannelAlarmDialogIds;
         ASSERT_TRUE(kiv::test::type(d, ids.hiValue[0], QStringLiteral("10")));
         ASSERT_TRUE(kiv::test::type(d, ids.loValue[0], QStringLiteral("1")));
         ASSERT_TRUE(kiv::test::click(d, ids.set[0]));
       },
       "量程未知，无法设置报警值！"},
      {"AI channel settings: transform mode", k3672AC, false,
       [](WindowBoxes&, CBaseDlgClass* page) {
         CAIChannelSetDialog* d = As<CPowerModulePage>(page)->ParamDialog();
         ASSERT_NE(d, nullptr);
         d->show();
         ASSERT_TRUE(kiv::test::choose(d, CAIChannelSetDialog::IDC_TRANSFORM, 1));
       },
       "设置数据转换方式失败", "设置数据转换方式失败"},
      {"AI channel settings: voltage range", k3672AC, false,
       [](WindowBoxes&, CBaseDlgClass* page) {
         CAIChannelSetDialog* d = As<CPowerModulePage>(page)->ParamDialog();
         d->show();
         ASSERT_TRUE(kiv::test::type(d, CAIChannelSetDialog::IDC_VOLTAGE, QStringLiteral("100")));
         ASSERT_TRUE(kiv::test::click(d, CAIChannelSetDialog::IDC_SET_VOLTAGE));
       },
       "设置电压量程失败，请重试!", "设置电压量程失败"},
      {"display format", k3444, false,
       [](WindowBoxes& t, CBaseDlgClass* page) {
         auto d = std::make_unique<CDialogSelfUnit>(page, 8, QString());
         d->show();
         ASSERT_TRUE(kiv::test::choose(d.get(), CDialogSelfUnit::IDC_FORMAT, 2));
         ASSERT_TRUE(kiv::test::type(d.get(), CDialogSelfUnit::IDC_MAX, QStringLiteral("1")));
         ASSERT_TRUE(kiv::test::type(d.get(), CDialogSelfUnit::IDC_MIN, QStringLiteral("5")));
         ASSERT_TRUE(kiv::test::click(d.get(), CDialogSelfUnit::IDC_APPLY));
         t.Keep(std::move(d));
       },
       "设置的最大、最小值不合规范，请重试。"},
      {"two-point calibration: its worker's read, then calibrate", k3444, false,
       [](WindowBoxes& t, CBaseDlgClass* page) {
         auto d = std::make_unique<CQMR3444_TwoPoint>(page->Port(), page->m_nAddress, records, first, second,
                                                      kiv::SteadyClock::instance(), page);
         d->show();
         ASSERT_TRUE(kiv::test::click(d.get(), CQMR3444_TwoPoint::kSet1[0]));
         ASSERT_TRUE(kiv::test::waitUntil([&] { return !d->IsReading(); }));
         kiv::test::processEvents();
         ASSERT_TRUE(kiv::test::click(d.get(), CQMR3444_TwoPoint::kCalibrate[0]));
         t.Keep(std::move(d));
       },
       "请先在温度1和温度2处设置并读取测量值。", "读取AD模拟量输入值失败"},
      {"AI calibration", k3908C1, false,
       [](WindowBoxes& t, CBaseDlgClass* page) {
         auto d = std::make_unique<CCalibratel_AI>(page->Port(), page->m_nAddress, nullptr, 0, QString(), page);
         d->show();
         ASSERT_TRUE(kiv::test::click(d.get(), CCalibratel_AI::IDC_ENTER_CALIBRATION));  // the failed call
         // The steps are usable once the module took calibration mode.
         EXPECT_FALSE(kiv::isItemEnabled(d.get(), CCalibratel_AI::IDC_FULL));
         t.Answer(page);
         ASSERT_TRUE(kiv::test::click(d.get(), CCalibratel_AI::IDC_ENTER_CALIBRATION));
         ASSERT_TRUE(kiv::isItemEnabled(d.get(), CCalibratel_AI::IDC_FULL));
         ASSERT_TRUE(kiv::test::type(d.get(), CCalibratel_AI::IDC_FULL_SCALE, QStringLiteral("0")));
         ASSERT_TRUE(kiv::test::click(d.get(), CCalibratel_AI::IDC_FULL));
         t.Keep(std::move(d));
       },
       "满度值为0，无法进行计算。退出满度校准", "进入校准模式失败"},
      {"sensor renumbering", k3574, false,
       [](WindowBoxes& t, CBaseDlgClass* page) {
         auto d = std::make_unique<CHandNumber>(As<CQMR3574>(page), page);
         d->OnInitDialog();
         d->show();
         ASSERT_TRUE(kiv::test::type(d.get(), 1350, QStringLiteral("128")));
         d->OnOK();
         t.Keep(std::move(d));
       },
       "编号范围应在0~127,请重新输入!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int address = AddressOf(c.code);
    if (c.rangesUnread)
      WithModule(address, [](sim::SimModule& m, sim::CallModule&) {
        m.attach(std::make_unique<kiv::test::FailReadsAt>(136, 8));
        return 0;
      });
    CBaseDlgClass* page = MakePage(c.code, address);
    ASSERT_NE(page, nullptr);
    page->show();  // as the host shows it
    kiv::test::processEvents();
    SetSilent(address, true);
    m_boxes.clear();
    ClearLog();
    SentFrames();
    c.act(*this, page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return m_boxes.messages().contains(QString::fromUtf8(c.box)); }))
        << m_boxes.messages().join(QLatin1Char('|')).toStdString();
    const size_t writes = Writes();
    const QString title = CBaseDlgClass::ModuleTitle(page->m_strModel, kCom, address);
    for (const kiv::DialogRequest& box : m_boxes.requests()) EXPECT_EQ(box.caption, title) << box.text.toStdString();
    const std::vector<kiv::test::RecordingLog::Row> rows = m_log.Rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return c.row && r.text == c.row; });
    if (c.row) {
      ASSERT_NE(row, rows.end()) << LogTexts().join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(row->model, page->m_strModel);
      EXPECT_EQ(row->address, address);
    } else {
      EXPECT_EQ(writes, 0u) << "a refused entry writes nothing";
    }
    m_window.reset();
    ClosePage(page);
    SetSilent(address, false);
  }
}

// A page's own box, raised over none of its windows (a failed call of a button or a combo, on its
// simulated module gone silent): titled with the page's module as well.
TEST_F(WindowBoxes, APagesOwnBoxNamesItsModule) {
  struct PageCase {
    const char* name;
    uint32_t code;
    std::function<bool(CBaseDlgClass*)> ready;  // the page's first reads shown
    std::function<void(CBaseDlgClass*)> act;
    const char* box;
  };
  const auto read = [](CBaseDlgClass* page) { return !kiv::IsReading(page); };
  const PageCase cases[] = {
      {"older DI page: the upload switch", k3958, read,
       [](CBaseDlgClass* page) { ASSERT_TRUE(kiv::test::click(page, CQMR3958::kUploadId)); }, "使能失败，请稍后重试"},
      {"upload meter: the upload switch", k3210H, read,
       [](CBaseDlgClass* page) { ASSERT_TRUE(kiv::test::click(page, kiv::energy_2::uploadids::kUpload)); },
       "使能失败，请稍后重试"},
      {"three-phase meter: its ranges", k3176N, read,
       [](CBaseDlgClass* page) { ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kSetRange)); },
       "设置量程失败，请重试"},
      {"register-map meter: the alarm tab's signal", k3275D,
       [](CBaseDlgClass* page) {
         CMeterAlarmDlg* d = As<CRegisterMapMeterPage>(page)->AlarmDialog();
         return d && d->Shown();
       },
       [](CBaseDlgClass* page) {
         ASSERT_TRUE(kiv::test::choose(As<CRegisterMapMeterPage>(page)->AlarmDialog(), CMeterAlarmDlg::kSignal[0], 1));
       },
       "设置报警信号失败！"},
      {"mixed I/O page: the AI settings' clear", k3142,
       [](CBaseDlgClass* page) { return !kiv::IsReading(page) && As<CQMR3142>(page)->AITab()->SettingsArrived(); },
       [](CBaseDlgClass* page) {
         ASSERT_TRUE(kiv::test::click(As<CQMR3142>(page)->AITab()->SettingsDialog(),
                                      kiv::later_series::mixed::setids::kClearAll));
       },
       "清AI报警状态失败"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int address = AddressOf(c.code);
    CBaseDlgClass* page = MakePage(c.code, address);
    ASSERT_NE(page, nullptr);
    page->show();  // as the host shows it
    ASSERT_TRUE(kiv::test::waitUntil([&] { return c.ready(page); }));
    kiv::test::processEvents();
    SetSilent(address, true);
    m_boxes.clear();
    c.act(page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return m_boxes.messages().contains(QString::fromUtf8(c.box)); }))
        << m_boxes.messages().join(QLatin1Char('|')).toStdString();
    const QString title = CBaseDlgClass::ModuleTitle(page->m_strModel, kCom, address);
    for (const kiv::DialogRequest& box : m_boxes.requests()) EXPECT_EQ(box.caption, title) << box.text.toStdString();
    ClosePage(page);
    SetSilent(address, false);
  }
}

}  // namespace
