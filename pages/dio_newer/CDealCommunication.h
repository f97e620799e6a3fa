#pragma once
// Busy guard of the DI/DO tab pages: WM_PAGE_BUSY 0 to the page when made, 1 when it goes, so
// every way out of a guarded operation ends the busy state. From a worker thread both messages
// wait for the page's thread. The page counts the depth: nested guards keep it busy until the
// outermost ends.
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

class CDealCommunication {
 public:
  explicit CDealCommunication(kiv::MessageTarget* page) : m_pPage(page) { kiv::sendMessage(m_pPage, WM_PAGE_BUSY, 0, 0); }
  ~CDealCommunication() { kiv::sendMessage(m_pPage, WM_PAGE_BUSY, 1, 0); }
  CDealCommunication(const CDealCommunication&) = delete;
  CDealCommunication& operator=(const CDealCommunication&) = delete;

 private:
  kiv::MessageTarget* m_pPage;
};
