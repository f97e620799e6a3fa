#pragma once
// Common base of every module page and of the page-like per-channel sub-dialogs.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "platform/Messages.h"
#include "platform/WinTypes.h"

class CQMR8642K_RS485;
class CRS485Doc;
namespace kiv {
class PageWorkerBase;
}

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
  void DestroyWindow();

 private:
  QPointer<QWidget> m_pParent;
  bool m_bActive = false;
  QList<QPointer<QWidget>> m_Tools;
};

class CBaseDlgClass : public QWidget, public kiv::MessageTarget {
  Q_OBJECT

 public:
  // Control ids of the watchdog time-out edits and buttons that get the watchdog explanation.
  static constexpr int kWatchdogControlIds[] = {1283, 1354, 2188, 2064, 2111, 2044};
  static const QString& WatchdogToolText();

  CBaseDlgClass();
  ~CBaseDlgClass() override;

  // Makes the page's window from its template inside parent: CreateControls(nIDTemplate), then
  // OnInitDialog(). The page stays hidden until the host shows it.
  bool Create(unsigned nIDTemplate, QWidget* parent);
  // Stops the page's work before the window goes: every registered worker is stopped first.
  // Pages that must do more before their workers stop override it and call this last. The object
  // is deleted afterwards by its owner.
  virtual bool DestroyWindow();
  bool IsWindowCreated() const { return m_bCreated; }
  unsigned GetTemplateId() const { return m_nIDTemplate; }

  // Reports one row to the operation log (COM number, address, model, text). Any thread; the
  // caller blocks until the UI thread has added the row.
  void SendOperationLog(QString strMessage);

  // Message map; pages that handle private messages override it and fall back to this one.
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // WM_PAGE_BUSY: wParam 0 = busy (port busy flag, wait cursor, mouse captured), other = done.
  LRESULT OnPageBusy(WPARAM wParam, LPARAM lParam);
  bool IsBusy() const { return m_bBusy; }

  // Workers owned by the page register themselves (kiv::PageWorker with the page as owner).
  void RegisterWorker(kiv::PageWorkerBase* worker);
  void UnregisterWorker(kiv::PageWorkerBase* worker);

  int m_nAddress = 0;               // module address 0..255
  int m_nComPort = 0;               // COM number of the page's port
  QString m_strModel;               // model text, e.g. "QMR-3425D"
  CQMR8642K_RS485* m_pPort = nullptr;  // not owned; found in OnInitDialog of the derived page
  CToolTipCtrl m_ToolTip;

 protected:
  // Builds the numbered controls of the dialog template (the page's builder). Base: nothing.
  virtual void CreateControls(unsigned nIDTemplate);
  // Base: tooltip with the watchdog explanation on the watchdog controls present. Derived pages
  // call it first, then find their port with FindPort().
  virtual bool OnInitDialog();
  virtual void OnOK() {}      // Enter never closes a page
  virtual void OnCancel() {}  // Esc never hides a page
  // The port object of m_nComPort, or null; stores it in m_pPort.
  CQMR8642K_RS485* FindPort();
  // Stops every registered worker (each waits while serving events); harmless when none runs.
  void StopWorkers();

  void keyPressEvent(QKeyEvent* event) override;

 private:
  unsigned m_nIDTemplate = 0;
  bool m_bCreated = false;
  bool m_bBusy = false;
  QList<kiv::PageWorkerBase*> m_Workers;
};

// Page libraries define the creator the factory row names (see app/PageFactory.h):
//   KIV_PAGE_CREATOR(CQMR3425)              -> new CQMR3425(nComPort, nAddress)
//   KIV_PAGE_CREATOR_WITH_CODE(CQMR3574)    -> new CQMR3574(nComPort, nAddress, code)
#define KIV_PAGE_CREATOR(Class)                                                   \
  CBaseDlgClass* kivCreatePage_##Class(int nComPort, int nAddress, uint32_t) {   \
    return new Class(nComPort, nAddress);                                         \
  }
#define KIV_PAGE_CREATOR_WITH_CODE(Class)                                            \
  CBaseDlgClass* kivCreatePage_##Class(int nComPort, int nAddress, uint32_t code) { \
    return new Class(nComPort, nAddress, code);                                      \
  }
