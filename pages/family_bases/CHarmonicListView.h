#pragma once
// Result list of the harmonic window: number, item text and value per row, coloured by the
// number's parity.
#include "platform/ReportList.h"

class CHarmonicListView : public kiv::ReportList {
  Q_OBJECT

 public:
  static constexpr int kTrimAbove = 9998;  // a counter above this drops the oldest rows
  static constexpr int kTrimCount = 5000;

  explicit CHarmonicListView(QWidget* parent = nullptr);

  // Columns and styles (the frame calls it when the view reports itself).
  void SetupColumns();
  // Appends a row; value null = the read failed. Returns the row's index.
  int AppendValue(const QString& strText, const uint16_t* pValue);
  void ClearRows();
  // Lines "number,text,value," in row order.
  QStringList ExportLines() const;

  int m_nRowCounter = 0;
};
