#pragma once
// Raw codes -> values and texts by an AI panel's channel settings. The settings are an immutable
// snapshot (SAIFormatSettings) that the panel publishes on the UI thread after every change; a
// page's worker takes the current one each cycle (AISettingsFeed::Current) and formats on its
// own thread, so a change takes effect from the next reading and no text the UI thread edits is
// ever read from a worker.
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kiv::analog {

// Display types of a channel.
constexpr int kShowEngineering = 0;
constexpr int kShowRaw = 1;
constexpr int kShowCustom = 2;

struct SAIChannelSetting {
  int32_t nRange = 0;
  int nShowType = kShowEngineering;  // outside 0..2 (an import without "ShowType"): the text stays empty
  float fMax = 0;                    // custom maximum and minimum (type 2)
  float fMin = 0;
};

struct SAIFormatSettings {
  uint32_t nDeviceType = 0;
  QString strModel;
  std::vector<SAIChannelSetting> channels;
};

// The latest settings of one panel; shared by the panel and the page's workers (any thread).
class AISettingsFeed {
 public:
  std::shared_ptr<const SAIFormatSettings> Current() const {
    std::lock_guard lock(m_mutex);
    return m_current;
  }
  void Publish(SAIFormatSettings settings) {
    auto next = std::make_shared<const SAIFormatSettings>(std::move(settings));
    std::lock_guard lock(m_mutex);
    m_current = std::move(next);
  }

 private:
  mutable std::mutex m_mutex;
  std::shared_ptr<const SAIFormatSettings> m_current = std::make_shared<const SAIFormatSettings>();
};

// The three formatters of the channel panel. values[n] is left as it was for a raw-code channel
// and for a channel of an unknown display type; texts carry no unit.
// Codes as unsigned 16-bit numbers; full scale 4096 or 65536.
void FormatWordCodes(const SAIFormatSettings& s, int count, int fullScale, const uint16_t* codes, float* values,
                     QString* texts);
// As FormatWordCodes with int32 codes; a status byte of 1 shows "8888.8".
void FormatCodesWithStatus(const SAIFormatSettings& s, int count, int fullScale, const int32_t* codes,
                           const uint8_t* status, float* values, QString* texts);
// Full scale 4095 or 4096 (the code's low 16 bits as a signed number) or 65536.
void FormatIntCodes(const SAIFormatSettings& s, int count, int fullScale, const int32_t* codes, float* values,
                    QString* texts);

// The averaging-meter panel: list mode converts count codes; single mode converts codes[0] with
// channel 0's settings, and only when every channel has the same range and display type (else
// nothing is written; false).
bool FormatMeterCodes(const SAIFormatSettings& s, bool history, uint32_t deviceType, int count, bool single,
                      const int32_t* codes, float* values, QString* texts);
// True when every channel has the same range code and display type.
bool ChannelsAgree(const SAIFormatSettings& s);

}  // namespace kiv::analog
