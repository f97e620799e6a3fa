#pragma once
// Common base of every module page and of the page-like per-channel sub-dialogs.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "core/PageContext.h"
#include "pages/base/ReadInterval.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Timers.h"
#include "platform/WinTypes.h"

class CDialogWaveForm;
class CDIFunctions;
class CDOFunctions;
class CQMR8642K_RS485;
namespace kiv {
class PageWorkerBase;
class StatePictures;
namespace pages {
struct PageRow;
}
}  // namespace kiv

// The page's tooltip control: which controls carry which text, and whether it is active.
class CToolTipCtrl {
 public:
  bool Create(QWidget* parent);
  bool IsWindow() const { return m_pParent != nullptr; }
  void Activate(bool active);
  bool IsActive() const { return m_bActive; }
  void AddTool(QWidget* control, const QString& text);
  int GetToolCount() const;
  QString GetToolText(QWidget* control) const;
  // The wait before a tip shows, in ms, for the tools added so far and later (0: the platform's).
  void SetDelayTime(int ms);
  void DestroyWindow();

 private:
  void ApplyDelay(QWidget* tool) const;

  QPointer<QWidget> m_pParent;
  bool m_bActive = false;
  int m_nDelayMs = 0;
  QList<QPointer<QWidget>> m_Tools;
};

class CBaseDlgClass : public QWidget, public kiv::MessageTarget, public kiv::BoxOwner, public kiv::TimerStopListener {
  Q_OBJECT

 public:
  // Control ids of the watchdog time-out edits and buttons that get the watchdog explanation.
  static constexpr int kWatchdogControlIds[] = {1283, 1354, 2188, 2064, 2111, 2044};
  static const QString& WatchdogToolText();

  CBaseDlgClass();
  // A page made with its factory row, COM number and address: m_strModel is the row's model text.
  CBaseDlgClass(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CBaseDlgClass() override;

  // Given by the page's maker before Create: the ports, log, pictures and clock, and the factory row
  // (null: the row the page was made with stays).
  void SetContext(const kiv::PageContext& context, const kiv::pages::PageRow* row = nullptr);
  const kiv::PageContext& Context() const { return m_Context; }
  // The clock of the page's waits: the context's, else the steady clock.
  kiv::Clock& PageClock() const;
  const kiv::pages::PageRow* Row() const { return m_pRow; }

  // Makes the page's window from its template inside parent: CreateControls(nIDTemplate), then
  // OnInitDialog(). The page stays hidden until the host shows it.
  bool Create(unsigned nIDTemplate, QWidget* parent);
  // Stops the page's work before the window goes: every registered worker is stopped first.
  // Pages that must do more before their workers stop override it and call this last. The object
  // is deleted afterwards by its owner.
  virtual bool DestroyWindow();
  bool IsWindowCreated() const { return m_bCreated; }
  unsigned GetTemplateId() const { return m_nIDTemplate; }

  // Reports one row to the operation log (model, address, text). Any thread; the caller blocks
  // until the UI thread has added the row. Nothing happens without a log.
  void Log(const QString& text) const;
  void SendOperationLog(QString strMessage) { Log(strMessage); }

  // The page's port (found in OnInitDialog) and its device handle; -1 without a port, so a device
  // call made without one fails like any failed call and its failure text is logged.
  CQMR8642K_RS485* Port() const { return m_pPort; }
  int32_t Handle() const;
  // The port's input and output calls; without a port, calls on no device that fail likewise.
  CDIFunctions& DI() const;
  CDOFunctions& DO() const;
  // The state pictures of the context (loaded on first use).
  kiv::StatePictures& Pictures() const;

  // Message map; pages that handle private messages override it and fall back to this one.
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // WM_PAGE_BUSY: wParam 0 = busy (port busy flag, wait cursor, mouse captured), other = done.
  LRESULT OnPageBusy(WPARAM wParam, LPARAM lParam);
  bool IsBusy() const { return m_bBusy; }

  // Workers owned by the page register themselves (kiv::PageWorker with the page as owner); the
  // page's show and hide show and hide the results of its display-throttled workers.
  void RegisterWorker(kiv::PageWorkerBase* worker);
  void UnregisterWorker(kiv::PageWorkerBase* worker);
  // Asks every registered worker to stop and waits for none (the program's close asks every page
  // first, so that the waits of the pages' DestroyWindow overlap).
  void RequestStopWorkers();
  // A page's timer stopped (its acquisition's Stop): the failure runs of the readings it asked for end.
  void OnTimerStopped(const kiv::TimerHost& host, unsigned id) override;

  // The title of every box about one module, e.g. "QMR-3275NT 地址3 (COM5)".
  static QString ModuleTitle(const QString& model, int nComPort, int nAddress);
  // The module page this page is part of (itself when it is one).
  CBaseDlgClass* ModulePage();
  const CBaseDlgClass* ModulePage() const;
  // The boxes the page's workers raise (kiv::BoxScope), and those raised over the page or over a
  // window it opened, name the module page's module; while the user is elsewhere (the host has
  // hidden the page) the module page keeps them, each box once, and shows them in turn once it is
  // shown again. A dialog of the page that is open shows its own.
  QString boxTitle() const override;
  bool keepBox(const kiv::DialogRequest& request, const QWidget* over) override;
  int KeptBoxCount() const { return int(m_KeptBoxes.size()); }

  // WM_SHOWWINDOW of the pages that only keep the flag: m_bVisible = the show flag.
  void OnShowWindowKeepFlag(bool bShow) { m_bVisible = bShow ? 1 : 0; }
  // WM_CHANNEL_SHOW (wParam 0/1, lParam channel) from a page's AI panel: m_bChannelShown[channel]
  // = wParam and the channel's curve in ChannelWave() follows; kChannelShowNotRead leaves the
  // channel unshown and its curve box neither on nor off; a channel out of range is ignored.
  // Returns 1.
  LRESULT OnChannelShow(WPARAM wParam, LPARAM lParam);
  static constexpr int kShownChannels = 32;
  // An integer edit's data exchange: the number into `into`, or the "请输入一个整数。" box and
  // `into` kept.
  bool ExchangeInt(int id, int& into);
  // The read interval Start takes from edit `id` by `rule`, `previous` the one in force. A text the
  // rule refuses leaves the one in force; before any accepted one, the interval the edit showed
  // once the page was made and read (`previous` where it showed none).
  // `refused` (when given) tells whether the text was refused.
  int TakeInterval(int id, const kiv::SIntervalRule& rule, int previous, bool* refused = nullptr);
  // The page's acquisitions with a read interval (none by default).
  virtual kiv::Acquisitions GetAcquisitions() { return {}; }

  int m_bVisible = 0;                                  // set by the pages that keep the flag
  std::array<uint8_t, kShownChannels> m_bChannelShown{};  // channels the AI panel reported on

  int m_nAddress = 0;               // module address 0..255
  int m_nComPort = 0;               // COM number of the page's port
  QString m_strModel;               // model text, e.g. "QMR-3425D"
  CQMR8642K_RS485* m_pPort = nullptr;  // not owned; found in OnInitDialog
  CToolTipCtrl m_ToolTip;

 protected:
  // Builds the numbered controls of the dialog template (the page's builder). Base: nothing.
  virtual void CreateControls(unsigned nIDTemplate);
  // Base: finds the page's port, then the tooltip with the watchdog explanation on the watchdog
  // controls present. Derived pages call it first; false without a port, and a page then makes
  // no children and starts no work.
  virtual bool OnInitDialog();
  // Enter never closes a page and Esc never hides one; inside a window given its keys
  // (kiv::setWindowKeys) both keys go on to that window.
  virtual void OnOK() {}
  virtual void OnCancel() {}
  // The port object of m_nComPort in the context's registry, or null; stores it in m_pPort.
  CQMR8642K_RS485* FindPort();
  // The waveform whose curves follow WM_CHANNEL_SHOW; none by default.
  virtual CDialogWaveForm* ChannelWave() const { return nullptr; }
  // Stops every registered worker (each waits while serving events); harmless when none runs.
  void StopWorkers();

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowWorkers(bool shown);
  // The typed interval by the rule, or none when the rule refuses the text (its box shown).
  std::optional<int> TypedInterval(int id, const kiv::SIntervalRule& rule);
  // Notes the interval each acquisition's edit shows once the page is made and once its first
  // reads have ended (pages that fill the edit with their panels).
  void NoteFirstIntervals();
  bool IsLeft() const;
  bool KeepForLater(const kiv::DialogRequest& request);
  void ShowKeptBoxes();

  kiv::PageContext m_Context;
  const kiv::pages::PageRow* m_pRow = nullptr;
  unsigned m_nIDTemplate = 0;
  bool m_bCreated = false;
  bool m_bBusy = false;
  QList<kiv::PageWorkerBase*> m_Workers;
  QList<kiv::DialogRequest> m_KeptBoxes;
  std::map<int, int> m_FirstIntervals;  // interval edit -> the page's first interval, until one is taken
  std::set<int> m_TakenIntervals;       // interval edits Start has taken an interval from
  bool m_bShowingKept = false;
};
