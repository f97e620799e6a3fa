#pragma once
// One channel's row of a batch list: a group box with the channel's controls and, in most lists,
// a button that writes that channel at once. Row 0 shows the column captions. Enter and Esc go on
// to the list (Esc stays in a row that keeps it).
#include "dialogs/digital/CBatchList.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;

class CBatchRow : public QWidget {
  Q_OBJECT

 public:
  CBatchRow(CBatchList& list, int nChannel);

  // Shows these reads (a record's, or what a refused write puts back): each control the value, or
  // its not-read state where the module never gave it and nothing is entered. Base: Show, then
  // ShowUnknown for each value not read (a row that draws plain values); a CReadRow draws the
  // reads themselves (ReadForm.h).
  virtual void ShowReads(const kiv::batch::Reads& reads);
  // What the row shows when the list is made; a row whose first look follows another rule overrides it.
  virtual void ShowInitial(const kiv::batch::Reads& reads) { ShowReads(reads); }
  // An import: the list has shown the file's values (ImportChannel, base: Show); `reads` are the
  // same with none where neither the file, the row nor the module gave one. Base: ShowUnknown for those.
  virtual void ShowImported(const kiv::batch::Reads& reads);
  // A row that draws plain values: the values (a record's or an imported copy), then value k that
  // was never given by the module and is not entered.
  virtual void Show(const kiv::batch::Values& values) = 0;
  virtual void ShowUnknown(int /*k*/) {}
  // What the controls hold now.
  virtual kiv::batch::RowValues Values() const = 0;
  // A list's worker starts (false) or has ended (true); rows whose own set must wait override it.
  virtual void EnableSet(bool) {}
  // Before the row's own set and before set-all: false (after a box naming the range) when a
  // typed value is refused, and then nothing is written.
  virtual bool CheckTyped() { return true; }
  // False when the row has no entry for `value` of parameter k (a combo without that code): an
  // import refuses it.
  virtual bool Shows(int /*k*/, int32_t /*value*/) const { return true; }
  // Whether `index` is an entry of `combo`; a combo without entries (a model without the set)
  // shows none of them, and refuses none.
  static bool HasEntry(const QComboBox* combo, int index);
  // Esc in the row does nothing (its cancel is empty) instead of going on to the list.
  virtual bool KeepsEsc() const { return false; }

  int m_nChannel;

 protected:
  // The group box captioned `caption` and its grid: captions in grid row 0 (row 0 of the list
  // only), controls in grid row 1, then the set button (number setId) when `setText` is given.
  QGridLayout* Frame(const QString& caption, const QString& setText, int setId = kiv::batch::IDC_SET_CHANNEL);
  void keyPressEvent(QKeyEvent* event) override;

  CBatchList& m_list;
  QGroupBox* m_pBox = nullptr;
};

// A row that draws what it is given as reads: each control through ShowRead, so no row picks its
// not-read state by hand. Plain values (a list's import of the file's keys) show as read.
class CReadRow : public CBatchRow {
 public:
  using CBatchRow::CBatchRow;

  void ShowReads(const kiv::batch::Reads& reads) override = 0;
  void ShowImported(const kiv::batch::Reads& reads) final { ShowReads(reads); }
  void Show(const kiv::batch::Values& values) final;
};

// How a row's combo turns codes into entries and back.
struct ComboCoding {
  QStringList texts;
  std::function<int(int32_t code)> indexOf;               // -1: no entry
  std::function<std::optional<int32_t>(int index)> codeOf;  // index >= 0
};

// A row of one combo (the mode lists and the lock list).
class CComboRow : public CReadRow {
  Q_OBJECT

 public:
  struct Texts {
    const char* caption;   // group box, "%1" = the channel
    int comboId;
    int headingId;
    const char* heading;
    const char* setText;   // the set button's caption
  };
  CComboRow(CBatchList& list, int nChannel, const Texts& texts, ComboCoding coding);

  void ShowReads(const kiv::batch::Reads& reads) override;
  kiv::batch::RowValues Values() const override;
  bool Shows(int k, int32_t value) const override;
  QComboBox* Combo() const { return m_pCombo; }

 private:
  ComboCoding m_coding;
  QComboBox* m_pCombo = nullptr;
};
