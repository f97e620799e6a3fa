/*
 * Fixes the shared counter page to index 0, which it passes to the base constructor.
 */
#pragma once
#include "pages/output_counter/CPropertyPage3926CNT.h"

// Counter 0's parameters (submit button 1351).
class CPropertyPage3926CNT0 : public CPropertyPage3926CNT {
 public:
  explicit CPropertyPage3926CNT0(CQMR3926* owner, QWidget* parent = nullptr) : CPropertyPage3926CNT(owner, 0, parent) {}
};
