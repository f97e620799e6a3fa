#pragma once
// Tabulist's waveform window: one line per channel of the current page (x = row within the page),
// with a show check box and a colour box per channel above the chart and a snapshot button.
// Values are copied into fixed buffers allocated once, and the lines are redrawn from them.
#include "widgets/WaveColors.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QChart;
class QChartView;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace kiv {
class ClickableLabel;
}

namespace tabulist {

class CDialogWaveForm : public QWidget {
  Q_OBJECT
 public:
  enum {
    IDD = 244,
    IDC_CHART = 1752,
    IDC_CHANNEL_CHECK = 1000,  // + channel, channels 0 to 59
    IDC_CHANNEL_COLOR = 1100,  // + channel, channels 0 to 59
    IDC_SNAPSHOT = 1200,
    IDC_CHANNEL_CHECK_MORE = 1300,  // + channel - 60, channels from 60 on
    IDC_CHANNEL_COLOR_MORE = 1400
  };
  static constexpr int kMaxChannels = 128;  // the channels of the widest file Kiv writes
  static constexpr int kBufferSize = 20000;  // values per channel
  static constexpr int kStartChannels = 8;
  static constexpr int kMinPlotColumns = 200;
  static constexpr const auto& kDefaultColors = kWaveDefaultColors;

  CDialogWaveForm(const QString& name, bool alarmSupport, QWidget* parent = nullptr);
  ~CDialogWaveForm() override;

  // A new segment: `count` channels (at most kMaxChannels) with these channel numbers, `points` per page.
  void SetChannels(int count, const std::vector<uint32_t>& numbers, int points);
  void ClearData();
  // Copies `rows` values of each of the first `channels` arrays (NaN: no value) into the buffers.
  void SetPageData(int channels, int rows, const std::vector<std::vector<double>>& values);
  void SetYRange(double upper, double lower);
  void RedrawSeries();

  void OnChannelCheck(int channel);
  void OnChannelColorClick(int channel);
  void OnBnClickedSnapshot();

  // Local time of `t` (seconds since the epoch) as "%Y%m%d%H%M%S"; empty when it cannot be converted.
  static QString ScreenshotTimeText(int64_t t);
  // "QMR8642K数据截图_<time>.bmp"
  static QString SnapshotFileName(int64_t t);

  // State for the view and for tests.
  int channelCount() const { return m_nChannels; }
  int shownChannels() const { return m_nShownChannels; }
  int window() const { return m_nWindow; }
  bool showFlag(int ch) const { return m_channels[ch].m_bShow; }
  COLORREF lineColor(int ch) const { return m_channels[ch].m_crNormal; }
  int points(int ch) const { return m_channels[ch].m_nPoints; }
  QCheckBox* checkBox(int ch) const { return m_channels[ch].check; }
  kiv::ClickableLabel* colorBox(int ch) const { return m_channels[ch].colorBox; }
  QLineSeries* series(int ch) const { return m_channels[ch].series; }
  QChart* chart() const { return m_pChart; }
  QValueAxis* bottomAxis() const { return m_pAxisX; }
  QValueAxis* leftAxis() const { return m_pAxisY; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  struct Channel {
    QCheckBox* check = nullptr;
    kiv::ClickableLabel* colorBox = nullptr;
    QLineSeries* series = nullptr;
    COLORREF m_crNormal = 0;
    COLORREF m_crAlarm = RGB(255, 0, 0);
    bool m_bAlarm = false;
    bool m_bShow = false;
    std::vector<double> m_dValues;
    int m_nPoints = 0;
  };

  void OnInitDialog();
  void CreateChannel(int ch);
  void PaintColorBox(int ch);
  void LayoutControls();
  void RedrawChannel(int ch);
  int PlotColumns() const;
  void SetBottomRange(int last);
  void UpdateLegend();  // pixel columns of the plot (at least kMinPlotColumns)

  QString m_strName;
  bool m_bAlarmSupport;
  int m_nChannels = 0;       // channels whose controls and series exist
  int m_nShownChannels = 0;  // channels of the current segment
  int m_nWindow = 150;
  double m_dYUpper = 65535;
  double m_dYLower = 0;
  std::array<Channel, kMaxChannels> m_channels;
  std::vector<double> m_dX;
  QList<QPointF> m_points;  // reused when a series is refilled
  bool m_bRedrawPending = false;  // values changed while the window was hidden
  bool m_bDecimated = false;      // some line has fewer points than values (a page wider than the plot)
  bool m_bRedrawQueued = false;

  QChartView* m_pChartView = nullptr;
  QChart* m_pChart = nullptr;
  QValueAxis* m_pAxisX = nullptr;
  QValueAxis* m_pAxisY = nullptr;
  QPushButton* m_pSnapshot = nullptr;
};

}  // namespace tabulist
