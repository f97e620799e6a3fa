#pragma once
// Live list of an analog input module's channels: one CAIDlg row per channel over the waveform
// panel of all channels. The list reads nothing from the module.
//
// What a page does with it:
//  - owns the channel records, the display formats, the range table and the enable word, and
//    keeps them alive as long as the list (the list and its rows keep pointers);
//  - after each read writes the records, adds one sample per channel to m_pWave, then sends the
//    list WM_VALUES_READ: lParam 0 redraws the values; lParam 1 (after reading the module's
//    parameters or changing a range) also redraws ranges, units and enable boxes and resets the
//    display formats, and is followed by WM_WAVE_SET_RANGE so the waveform axis follows. Both may
//    be sent from the page's worker (sendMessage);
//  - hands m_pRows to the parameter window, whose lists redraw single rows.
#include "dialogs/analog/AIListTypes.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/ReadValue.h"

#include <QPointer>

#include <array>
#include <cstdint>

class CAIDlg;
class QGroupBox;
struct SAnalogChannelParam;
struct SChannelFormat;

class CAIList : public CBaseDlgClass {
 public:
  enum { IDD = 446 };
  enum : int { IDC_DATA_FRAME = 2595, IDC_WAVE_FRAME = 2203 };

  // pPage gives the list its context (log, pictures); the port is the page's.
  CAIList(uint32_t nDeviceType, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
          SAnalogChannelParam* pParams, const SRangeTableEntry* pRanges, int nRanges,
          kiv::ReadValue<uint32_t>* pEnableMask, SChannelFormat* pFormats, CBaseDlgClass* pPage);
  ~CAIList() override;

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnValuesRead(WPARAM wParam, LPARAM lParam);
  LRESULT OnWaveSetRange(WPARAM wParam, LPARAM lParam);

  // True when channel 0's record has conversion on (mode set and the module converts).
  bool ConversionActive() const;
  // True when the waveform can turn channel ch's converted value back into a code (its range and
  // conversion were read).
  bool ConversionKnown(int ch) const;
  int ChannelCount() const { return m_nChannels; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }

  std::array<CAIDlg*, kiv::analog::kListChannels> m_pRows{};
  CDialogWaveForm* m_pWave = nullptr;

  // What the rows read.
  uint32_t m_nDeviceType;
  int m_nChannels;
  SAnalogChannelParam* m_pParams;
  SChannelFormat* m_pFormats;
  const SRangeTableEntry* m_pRanges;
  int m_nRanges;
  kiv::ReadValue<uint32_t>* m_pEnableMask;  // the module's enable word (the page's when it fixes one)
  bool m_bConverts = false;  // the page converts by the module's conversion mode (a model's, never read)
  // What the page's reads gave, per channel, as its row draws it: a row shows nothing for what is
  // not read, and its enable box writes nothing while the module's enable word is not read.
  // The record's range, read or taken by the module.
  kiv::ReadValue<uint16_t> Range(int ch) const;
  // The record's enable while the enable word is read.
  kiv::ReadValue<bool> Enabled(int ch) const;
  // Channel 0's conversion mode; not read while the page converts and the module never gave it.
  kiv::ReadValue<uint16_t> ConvertMode() const;
  std::array<kiv::ReadValue<bool>, kiv::analog::kListChannels> m_AlarmStates;  // the live alarm lamps
  // Per channel, the raw value of each value set (current, history maximum, history minimum) the
  // last reading brought (a code, or a 32-bit word); the record holds them decoded. A page that
  // converts the codes itself leaves one not read whose conversion it could not make.
  std::array<std::array<kiv::ReadValue<uint32_t>, 3>, kiv::analog::kListChannels> m_Raw;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  bool EnabledShareOneRange();
  bool FormatsMatchFirstEnabled() const;

  int m_nFirstEnabled = 0;
  SWaveRange m_WaveRange;
  QGroupBox* m_pDataFrame = nullptr;
  QGroupBox* m_pWaveFrame = nullptr;
};
