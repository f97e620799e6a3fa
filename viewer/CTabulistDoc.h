#pragma once
// Tabulist's document: it holds no data (the view's engine holds the file's index).
class CTabulistDoc {
 public:
  bool OnNewDocument() { return true; }
};
