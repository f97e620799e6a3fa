#pragma once
// Keeps chosen controls of a dialog anchored to its right and bottom edges when it is resized.

#include <QVector>
#include <QWidget>

struct _tagControlChange {
  int nId;
  int nLeft, nTop, nRight, nBottom;  // in the owner's client coordinates when added
  int nFixed0;                       // always 0
  int nFixed1;                       // always 1
  int nHorizontal;                   // 0 or 2: stretch to the right
  int nVertical;                     // 0: keep height; 3: stretch down
};

class CControlChange {
 public:
  explicit CControlChange(QWidget* pOwner);
  virtual ~CControlChange();

  // Takes the reference rectangle: the owner's rectangle as it is now.
  void SetReference();
  // Records control nId with its current rectangle; takes the reference first if none was taken.
  void AddControl(int nId, int nHorizontal, int nVertical);
  // Called by the owner's resize handler with the new client size.
  void Resize(int cx, int cy);

  const QVector<_tagControlChange>& Controls() const { return m_Controls; }

 private:
  QWidget* m_pOwner;
  QVector<_tagControlChange> m_Controls;
  bool m_bHaveReference = false;
  int m_nRefLeft = 0, m_nRefTop = 0, m_nRefRight = 0, m_nRefBottom = 0;
};
