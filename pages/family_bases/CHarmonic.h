#pragma once
// Harmonic window (modal): harmonic contents and distortion of an energy meter's phases, read on
// request into a list that can be cleared and exported.
#include <QDialog>
#include <QString>

class CHarmonicFrame;
class CQMR8642K_RS485;

class CHarmonic : public QDialog {
 public:
  enum { IDD = 427 };

  // The model text only names the log rows of failed reads.
  CHarmonic(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel = QString(), QWidget* parent = nullptr);
  ~CHarmonic() override;

  CHarmonicFrame* Frame() const { return m_pFrame; }
  // Ends the window: stops a pass and writes 0 to the module's register 268 (also on close).
  void done(int result) override;

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CHarmonicFrame* m_pFrame = nullptr;
};
