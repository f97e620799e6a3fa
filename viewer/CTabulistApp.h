#pragma once
// Tabulist's application object: makes the document, the frame with its form view, and shows them.
#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class CTabulistDoc;
class CTabulistView;

class CTabulistApp {
 public:
  CTabulistApp();
  ~CTabulistApp();

  // Needs the QApplication. `arguments` without the program name; a first argument names a data
  // file to open. False when start-up fails.
  bool InitInstance(const QStringList& arguments);
  // Closes the frame and the view (the view ends its indexing thread first).
  int ExitInstance();
  // The About box, modal.
  void OnAppAbout();

  CMainFrame* m_pMainWnd = nullptr;
  CTabulistView* m_pView = nullptr;
  std::unique_ptr<CTabulistDoc> m_pDoc;
};
