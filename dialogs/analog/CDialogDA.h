#pragma once
// One analog output channel as a small panel of an output module's page: the range with its list,
// the output value as an edit and a slider, and the range's minimum, middle and maximum. The full
// panel and the compact one (CDialogDA_Mini) are one body; what differs is a DaPanelModel row.
// A range or output code the module has not given shows nothing (no row, unit, labels or value),
// and nothing is converted without the range's limits.

#include "dialogs/analog/AoCodes.h"
#include "pages/base/CBaseDlgClass.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QSlider;

namespace kiv::ao {

struct RangeEntry {
  const char* name;
  uint32_t code;
};

// What distinguishes one kind of output panel from the other.
struct DaPanelModel {
  unsigned templateId;
  int rangeRegister;            // first register of the output ranges (+ channel)
  int outputRegister;           // first register of the output codes (+ channel)
  bool sliderByCode;            // the slider's position is the code (else the value x 1e6)
  bool formatByRange;           // "%.3f" for codes 13/14, "%.2f" else (else "%.3f" always)
  bool readBackAfterWrite;      // a typed write reads the code back and shows it
  bool valueFromCodeOnRangeChange;  // a new range shows the kept code in it (else the edit keeps its text)
  const char* enterTip;
  const char* rangeReadFailure;
  const char* rangeSetFailure;
  const char* typedWriteFailure;
};

extern const DaPanelModel kFullPanel;     // six-channel module's panel
extern const DaPanelModel kCompactPanel;  // the compact panel of the 8- and 16-channel modules

}  // namespace kiv::ao

class CDialogDA : public CBaseDlgClass {
 public:
  enum {
    IDD = 355,
    IDC_GROUP = 2041,
    IDC_RANGE = 2028,
    IDC_VALUE = 2026,
    IDC_SLIDER = 2029,
    IDC_UNIT = 2032,
    IDC_LABEL_MIN = 2038,
    IDC_LABEL_MID = 2039,
    IDC_LABEL_MAX = 2040,
    IDC_SET = 1351,
  };
  static constexpr int kPositionScale = 1000000;  // slider positions per unit of the full panel

  // The page calls Create(IDD, page) after construction, then ReadRangeAndValue().
  CDialogDA(int nAddress, int nPageValue, CQMR8642K_RS485* pPort, int nChannel, const QString& strModel);

  void ReadRangeAndValue();
  // One channel's range and output code as read off the UI thread (nothing: that read failed).
  struct ChannelRead {
    std::optional<uint32_t> range;
    std::optional<int32_t> code;
  };
  // Any thread: the two reads of ReadRangeAndValue for a panel of this kind.
  static ChannelRead ReadChannel(const kiv::ao::DaPanelModel& model, int32_t hDevice, int address, int channel);
  // The failure rows of such a read, in their order.
  static QStringList Failures(const kiv::ao::DaPanelModel& model, const ChannelRead& read);
  // UI thread: logs the reads that failed (unless the reader has), then shows what was read as
  // ReadRangeAndValue does.
  void ShowChannelRead(const ChannelRead& read, bool logFailures = true);
  // A range and an output code the page has set for this channel, shown as the panel's own.
  void ShowRangeAndCode(std::optional<uint32_t> rangeCode, std::optional<int32_t> outputCode);
  // An output code the page read back: kept and shown as the panel's own.
  void ShowOutputCode(int32_t outputCode);
  const kiv::ao::DaPanelModel& PanelModel() const { return m_Model; }
  // Read-back of the page: the edit shows the text, the slider moves to its value.
  void ShowOutputValue(const QString& text);

  void OnCbnSelchangeRange();
  void OnHScroll(int position);
  void OnEnterValue();
  void OnBnClickedSet();

  int Channel() const { return m_nChannel; }
  std::optional<uint32_t> RangeCode() const { return m_nRangeCode; }
  std::optional<int32_t> OutputCode() const { return m_nOutputCode; }
  const kiv::ao::RangeLimits& Limits() const { return m_Limits; }
  kiv::ao::SliderPacer& Pacer() { return *m_pPacer; }

 protected:
  CDialogDA(const kiv::ao::DaPanelModel& model, std::vector<kiv::ao::RangeEntry> ranges, int nAddress,
            int nPageValue, CQMR8642K_RS485* pPort, int nChannel, const QString& strModel, int nFullScale);
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

  void ShowRange();
  void ShowValueFromCode();

 private:
  QString Format(double v) const;
  int PositionOf(double v) const;
  double ValueOfPosition(int position) const;
  void MoveSlider(int position);
  void SetUpSlider();
  bool WriteCode(int32_t code, const char* failure);
  bool ReadCode();
  // Reads the range (a typed value needs its limits); false when the read failed.
  bool ReadRange();
  void WriteTyped();
  QSlider* Slider() const;

  const kiv::ao::DaPanelModel& m_Model;
  std::vector<kiv::ao::RangeEntry> m_Ranges;
  int m_nChannel;
  int m_nPageValue;  // kept for the page, not used here
  int m_nFullScale;
  std::optional<uint32_t> m_nRangeCode;  // as the module gave it (or took it)
  std::optional<int32_t> m_nOutputCode;
  kiv::ao::RangeLimits m_Limits;
  int m_nLastPosition = 0;
  kiv::ao::SliderPacer* m_pPacer = nullptr;
};
