#pragma once
// Modeless window showing a page's channels in one combined waveform panel or in one small
// panel per channel.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class CDialogWaveForm;
class QScrollArea;

class CWaveFormPopupDlg : public QDialog {
 public:
  enum { IDD = 292 };
  static constexpr int kMaxChannels = 64;
  static constexpr int kExtentMargin = 20;

  CWaveFormPopupDlg(int nChannelCount, const QString& strModel, QWidget* parent = nullptr);
  ~CWaveFormPopupDlg() override;

  // Makes the separate panels and fits the window's height to them; widened (to the usable
  // screen's width at most) when the rows of panels would not fit its height, and scrolled when
  // they still do not.
  bool OnInitDialog();
  // 0 separate panels, 1 one combined panel. The page switches with Destroy then Create.
  void CreateWaveForms(int nArrangement);
  void DestroyWaveForms();
  void SetChannelExtents(const int32_t* pExtents);
  void PushSamples(const double* pValues);
  void RedrawSeries();

  int ChannelCount() const { return m_nChannelCount; }
  int Arrangement() const { return m_nArrangement; }
  CDialogWaveForm* CombinedPanel() const { return m_pCombined; }
  CDialogWaveForm* SeparatePanel(int nChannel) const;
  int32_t Extent(int nChannel) const { return m_nExtents[size_t(nChannel)]; }

 private:
  void applyExtents();
  // The width whose rows of panels fit the usable screen's height (never below the template's).
  int FittingWidth() const;

  int m_nChannelCount;
  QString m_strModel;
  std::vector<int32_t> m_nExtents;
  int m_nArrangement = 0;
  CDialogWaveForm* m_pCombined = nullptr;
  std::vector<CDialogWaveForm*> m_pSeparate;
  QScrollArea* m_pArea = nullptr;
  QWidget* m_pBody = nullptr;  // holds the panels, in the window's client coordinates
};
