#pragma once
// What the live DI and DO rows share: a row is one channel in a group box ("DI0", "DO3") over a
// one-row channel grid (the column headings in channel 0's row only); the list stacks the rows of
// all channels in a frame under its "参数配置" button. The rows show the page's records and make
// only the user's calls; the page fills the records and then asks for a redraw (RefreshValues,
// RefreshParams, or WM_PAGE_REFRESH / WM_PARAM_REFRESH sent from its worker, served while the
// worker waits).
#include "core/PageContext.h"
#include "platform/Form.h"
#include "platform/Messages.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CQMR8642K_RS485;
class QGroupBox;
namespace kiv {
class StatePictures;
}

namespace kiv::digital {

// What a row needs of its page: the port (for its device handle), the page's context (its log and
// pictures), the model text and address of the log rows.
struct LiveRowPage {
  CQMR8642K_RS485* port = nullptr;
  kiv::PageContext context;
  QString model;
  int address = 0;
};

class CLiveRow : public QWidget, public kiv::MessageTarget {
 public:
  CLiveRow(const LiveRowPage& page, int channel, QWidget* parent);

  virtual void RefreshValues() = 0;
  virtual void RefreshParams() = 0;
  // WM_PAGE_REFRESH: RefreshValues; WM_PARAM_REFRESH: RefreshParams.
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  int Channel() const { return m_nChannel; }

 protected:
  // The row's group box (id, "<prefix><channel>") holding the columns; headings in channel 0's
  // row only.
  kiv::form::Grid BuildRow(int groupId, const char* prefix, std::span<const kiv::form::Column> columns);
  // A frame without caption (the form's numbered one) round the row's columns first..last,
  // drawn behind them.
  struct SColumnFrame {
    int id, first, last;
  };
  void FrameColumns(const kiv::form::Grid& grid, std::span<const SColumnFrame> frames);
  int32_t Handle() const;
  void Log(const QString& text) const;
  kiv::StatePictures& Pictures() const;

  LiveRowPage m_Page;
  int m_nChannel = 0;
};

class CLiveRowList : public QWidget, public kiv::MessageTarget {
  Q_OBJECT

 public:
  static constexpr int kMaxRows = 32;

  int Count() const { return int(m_rows.size()); }
  CLiveRow* Row(int channel) const;

  // Every row in channel order.
  void RefreshValues();
  void RefreshParams();
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // "参数配置": the page opens its parameter settings.
  void OnBnClickedParamConfig() { emit openParamConfig(); }

 signals:
  void openParamConfig();

 protected:
  explicit CLiveRowList(QWidget* parent);
  // Button 2196, then frame frameId holding `count` rows (at most kMaxRows) made by make(channel,
  // frame), `spacing` pixels apart.
  void Build(int frameId, int count, int spacing, const std::function<CLiveRow*(int, QWidget*)>& make);
  // The same with rows of class Row over the page's records (channel i: records[i]).
  template <class Row, class Record>
  void BuildRows(int frameId, int count, int spacing, CQMR8642K_RS485* port, const kiv::PageContext& doc,
                 const QString& model, int address, Record* records) {
    Build(frameId, count, spacing,
          [&](int ch, QWidget* frame) { return new Row(port, doc, model, address, ch, records + ch, frame); });
  }

 private:
  std::vector<CLiveRow*> m_rows;
};

// A channel's row in `row`: the group box (groupId, "<prefix><channel>") over a one-row channel
// grid of the columns, the headings in channel 0's row only; the columns of all rows line up.
kiv::form::Grid BuildChannelRow(QWidget* row, int groupId, const char* prefix, int channel,
                                std::span<const kiv::form::Column> columns);

// A column's control number, the same in every row.
inline std::function<int(int)> Id(int id) {
  return [id](int) { return id; };
}

}  // namespace kiv::digital
