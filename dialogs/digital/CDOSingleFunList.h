#pragma once
// The DO single-function list of the parameter window's alarm branch: one CDOSingleFunSet row per
// DO channel in one frame, no buttons. Every write is a row's own click on the UI thread.
#include <QString>
#include <QWidget>

#include <array>

class CDOSingleFunSet;
class CQMR8642K_RS485;
struct SDigitalChannelParam;

class CDOSingleFunList : public QWidget {
  Q_OBJECT

 public:
  enum { IDD = 496 };
  static constexpr int kMaxRows = 32;

  // pExtra: the page's argument of the parameter window, kept but not used.
  CDOSingleFunList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                   SDigitalChannelParam* pParams, void* pExtra, QWidget* parent = nullptr);

  // Builds the frame and the rows (OnInitDialog).
  bool Create(unsigned nIDTemplate, QWidget* parent);

  int RowCount() const { return m_nChannels; }
  CDOSingleFunSet* Row(int ch) const { return ch >= 0 && ch < m_nChannels ? m_pRows[ch] : nullptr; }

  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  int m_nAddress;
  int m_nChannels;
  SDigitalChannelParam* m_pParams;
  void* m_pExtra;

 private:
  std::array<CDOSingleFunSet*, kMaxRows> m_pRows{};
};
