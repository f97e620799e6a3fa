#pragma once
// Live waveform child window of the analog pages: one line per channel over a scrolling window of
// the newest 150 samples, with show check boxes, colour boxes and a snapshot button. Workers append
// samples (buffers are locked); the UI thread redraws. The chart gives the axes, the grid and the
// legend (one empty series per channel); the lines are drawn by one item of the panel's own.
#include "pages/base/CBaseDlgClass.h"
#include "widgets/WaveColors.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class QChart;
class QChartView;
class QCheckBox;
class QLineSeries;
class QPushButton;
class QValueAxis;
struct SAnalogChannelParam;
namespace kiv {
class ClickableLabel;
}

// The record pages post with WM_WAVE_SET_RANGE (wParam 0, lParam its address).
struct SWaveRange {
  int32_t nMode = 1;       // 0 / 2 engineering values, 1 raw codes
  int32_t nReserved1 = 0;  // stored, not used
  int32_t nReserved2 = 0;
  float fMax = 0;
  float fMin = 0;
};

class CDialogWaveForm : public CBaseDlgClass {
 public:
  enum { IDD = 244 };
  static constexpr int kMaxChannels = kWaveColorCount;
  static constexpr int kBufferSize = 2000;
  static constexpr int kDisplayWindow = 150;
  // Controls of the template and the ones made per channel.
  static constexpr int IDC_CHART = 1752;
  static constexpr int IDC_FIRST_CHECK = 1770;
  static constexpr int IDC_FIRST_COLOR = 1802;
  static constexpr int IDC_SNAPSHOT = 2451;
  static constexpr int kMappedChannels = 32;  // channels whose controls carry a number

  static constexpr const auto& kDefaultColors = kWaveDefaultColors;

  CDialogWaveForm(int nChannelCount, int nFirstChannel, int32_t nRawMin, int32_t nRawMax, int nLayout,
                  const QString& strModel, int bAlarmColorSupport);
  ~CDialogWaveForm() override;

  // Called by pages (any thread for the sample functions; UI thread for the drawing ones).
  void EnableChannel(int nChannel, bool bOn);
  // A channel whose enable was not read: its box in no state and locked; its curve drawn or not, as
  // the page reads the channel or not.
  void ShowChannelUnread(int nChannel, bool drawn);
  void AddSamplesU16(const float* pValues, const uint16_t* pRaw);
  void AddSamplesI16(const float* pValues, const int16_t* pRaw);
  void AddSamplesI32(const float* pValues, const int32_t* pRaw);
  // Raw type 0 u16, 1 i16, 2 u32, 3 i32, 4 float; only the array of that type is read.
  void AddConvertedSamples(int nRawType, uint32_t nDeviceType, const uint16_t* pU16, const int16_t* pI16,
                           const uint32_t* pU32, const int32_t* pI32, const float* pF32,
                           const SAnalogChannelParam* pParams);
  void PushSamples(const double* pValues);
  void RedrawSeries();
  void ApplyAlarmColors(const int32_t* pAlarmStates);
  void AddSamplesAndDraw(const float* pValues, const int32_t* pRaw);
  int ClearData();
  void SetYRange(double dMax, double dMin);
  // Which of the two arrays the Add calls take (0 and 2 values, 1 codes); the axis is the caller's.
  void SetDisplayMode(int nMode) { m_nDisplayMode.store(nMode); }

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnWaveModeChange(WPARAM wParam, LPARAM lParam);

  // Snapshot of the panel into a picture file (format from the suffix; none -> .bmp added).
  void OnBnClickedSnapshot();
  bool SaveSnapshot(const QString& path);

  // State, for the owner and for tests.
  int ChannelCount() const { return m_nChannelCount; }
  int DisplayMode() const { return m_nDisplayMode.load(); }
  int SampleCount(int nChannel) const;
  std::vector<double> Samples(int nChannel) const;  // oldest first
  QLineSeries* Series(int nChannel) const;  // the channel's legend entry and pen; holds no points
  // The channel's line as drawn: its runs of samples (a sample without a value ends a run), each
  // oldest first, in chart values (x the place in the window); Line gives the first run.
  const std::vector<QList<QPointF>>& Runs(int nChannel) const;
  QList<QPointF> Line(int nChannel) const;
  QValueAxis* AxisX() const { return m_pAxisX; }
  QValueAxis* AxisY() const { return m_pAxisY; }
  QChartView* ChartView() const { return m_pChartView; }
  bool IsShown(int nChannel) const { return m_bShow[nChannel]; }
  COLORREF NormalColor(int nChannel) const { return m_crNormal[nChannel]; }
  COLORREF AlarmColor(int nChannel) const { return m_crAlarm[nChannel]; }
  bool UsesAlarmColor(int nChannel) const { return m_bUseAlarm[nChannel]; }
  COLORREF SeriesColor(int nChannel) const { return m_crCurrent[nChannel]; }
  QCheckBox* ChannelCheck(int nChannel) const;
  kiv::ClickableLabel* ChannelColorBox(int nChannel) const;
  const SWaveRange& RangeRecord() const { return m_Range; }

  int m_nFirstChannel;
  int32_t m_nRawMin, m_nRawMax;
  int m_nLayout;
  QString m_strModelText;
  int m_bAlarmColorSupport;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

  void CreateChannelControls();
  void OnSize(int cx, int cy);
  void UpdateLegend();
  void OnChannelCheck(int nChannel);
  void OnChannelColorClick(int nChannel);
  void UpdateColorBox(int nChannel);

 private:
  // Appends one value, keeping at most nCapacity samples (the oldest dropped). Lock held.
  void appendLocked(int nChannel, double dValue, int nCapacity);
  // The newest up to nWindow samples of a channel, oldest first. Lock held.
  void newestLocked(int nChannel, int nWindow, QList<QPointF>& out) const;
  void drawSeries(const std::vector<QList<QPointF>>& points);
  void setSeriesColor(int nChannel, COLORREF color);

  class LinesItem;

  const int m_nChannelCount;
  std::atomic<int> m_nDisplayMode{1};
  SWaveRange m_Range;

  mutable std::mutex m_bufferLock;
  std::vector<std::vector<double>> m_Buffer;  // kBufferSize per channel, a ring
  std::vector<int> m_nHead;                   // index of the oldest sample
  std::vector<int> m_nCount;                  // 0..kBufferSize

  std::vector<bool> m_bShow;
  std::vector<COLORREF> m_crNormal, m_crAlarm, m_crCurrent;
  std::vector<bool> m_bUseAlarm;

  std::vector<QCheckBox*> m_pCheck;
  std::vector<kiv::ClickableLabel*> m_pColorBox;
  QPushButton* m_pSnapshot = nullptr;
  QChartView* m_pChartView = nullptr;
  QChart* m_pChart = nullptr;
  QValueAxis* m_pAxisX = nullptr;
  QValueAxis* m_pAxisY = nullptr;
  std::vector<QLineSeries*> m_pSeries;
  std::vector<std::vector<QList<QPointF>>> m_Runs;  // per channel, what the lines item draws
  LinesItem* m_pLines = nullptr;                     // owned by the chart
};
