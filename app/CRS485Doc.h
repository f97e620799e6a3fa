#pragma once
// The one document: the meeting point through which pages, dialogs and threads find the four panes,
// the selected port and module, the serial settings of the port settings page and the command flags.
#include "core/LineSettings.h"

#include <QObject>
#include <atomic>

class CModuleView;
class CModuleGUIView;
class CErrorList;
class CPackageList;
class QWidget;

class CRS485Doc : public QObject, public kiv::LineSettings {
  Q_OBJECT
 public:
  enum {
    ID_SEARCH_MODULE = 32771,
    ID_COMMAND_TESTER = 32772,
    ID_DELETE_MODULE = 32776,
    ID_INTERNAL_FUNCTIONS = 32788,
  };

  explicit CRS485Doc(QObject* parent = nullptr);
  ~CRS485Doc() override;

  // Pages destroyed, closing flag set, every port disarmed, released and freed. Runs once.
  void OnCloseDocument();
  bool IsClosed() const { return m_bClosed; }

  void OnSearchModule();
  void OnDeleteModule();
  void OnCommandTester();
  void OnInternalFunctions();

  int m_nCurAddress = 0;
  int m_nCurComPort = 0;
  CModuleView* m_pModuleView = nullptr;
  QWidget* m_pCurPage = nullptr;
  CModuleGUIView* m_pGUIView = nullptr;
  CErrorList* m_pErrorList = nullptr;
  CPackageList* m_pPackageList = nullptr;
  int m_bCanDeleteModule = 0;
  int m_bCanSearch = 0;
  int m_bCanInternal = 0;
  std::atomic<int> m_bClosing{0};

 private:
  bool m_bClosed = false;
};
