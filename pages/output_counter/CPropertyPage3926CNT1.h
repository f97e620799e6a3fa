/*
 * Fixes the shared counter page to index 1, which it passes to the base constructor.
 */
#pragma once
#include "pages/output_counter/CPropertyPage3926CNT.h"

// Counter 1's parameters (submit button 1402).
class CPropertyPage3926CNT1 : public CPropertyPage3926CNT {
 public:
  explicit CPropertyPage3926CNT1(CQMR3926* owner, QWidget* parent = nullptr) : CPropertyPage3926CNT(owner, 1, parent) {}
};
