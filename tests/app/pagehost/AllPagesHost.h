#pragma once
// The page host with every built page's module on one simulated bus (the page-host sweeps).
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "app/PageFactory.h"
#include "pages/base/ReadingState.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include "platform/TextUtil.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace kiv::test {

// The page host's viewport in a main window of 1280x800 (a frame of its own, then dropped).
inline QSize HostViewportAt1280x800() {
  CRS485Doc doc;
  CRS485Frame frame(&doc);
  if (!frame.Create()) return {};
  frame.resize(1280, 800);
  frame.show();
  kiv::test::processEvents();
  auto* host = qobject_cast<QAbstractScrollArea*>(frame.m_pPanes[1]);
  const QSize size = host ? host->viewport()->size() : QSize();
  frame.hide();
  return size;
}

// The bus-file keys of every module of the page sweeps: the newest firmware, so the controls a
// page offers only from some firmware on (calibration, further ranges) are there too, and four
// sensors on a module with a sensor bus, so its pages read them and its sensor window lists them.
inline const std::string& SweepModuleKeys() {
  static const std::string keys = "Firmware=0xFFF\nSensors=4";
  return keys;
}

// Every built page's module on one simulated bus, and a page host of the size it has in a main
// window of 1280x800; a page is made when it is first shown.
class AllPagesHost : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    using namespace kiv::pages;
    kiv::test::app();
    m_viewport = HostViewportAt1280x800();
    ASSERT_GT(m_viewport.width(), 600);
    int address = 1;
    for (const PageRow& row : PageTable())
      if (CreatorOf(row)) {
        m_modules.push_back({.address = address, .code = row.code, .variant = nullptr, .extra = SweepModuleKeys()});
        m_rows.push_back({address++, &row});
      }
    SimulatedPort::SetUp();
    m_ports.m_PortList.removeAll(m_port);
    theApp.m_Ports.Append(m_port);
    theApp.m_pDoc = &m_doc;
    m_errorList = std::make_unique<CErrorList>(&m_doc);
    m_doc.m_pErrorList = m_errorList.get();
    m_host = new CModuleGUIView(&m_doc);
    m_host->OnInitialUpdate();
    const int frame = 2 * m_host->frameWidth();
    m_host->resize(m_viewport + QSize(frame, frame));
    m_host->show();
    kiv::test::processEvents();
  }
  void TearDown() override {
    if (m_host) m_host->DestroyAllPages();
    delete m_host;
    // The files the pages wrote beside the program (the AI panels' default display on "恢复默认显示")
    // go again. Every sweep on this bus removes them all: one that ran beside it may have written
    // them again after its own end.
    const QDir dir(kiv::GetAppDirectory());
    for (const QString& f : PageFiles()) QFile::remove(dir.filePath(f));
    m_doc.m_pErrorList = nullptr;
    theApp.m_pDoc = nullptr;
    if (m_port) {
      theApp.m_PortList.removeAll(m_port);
      m_ports.Append(m_port);
    }
    SimulatedPort::TearDown();
  }
  // The page of the row, shown, once its first exchanges are over (out of its reading state, which
  // may pause between reads, and the line gone quiet).
  QWidget* ShowSettled(int address, uint32_t code) {
    CModuleGUIView::ShowModulePage(address, kCom, m_host, code);
    return Settled();
  }
  // The page shown, once its exchanges are over (out of its reading state and the line quiet).
  QWidget* Settled() {
    int quiet = 0;
    kiv::test::waitUntil([&] {
      quiet = SentFrames().empty() ? quiet + 1 : 0;
      return quiet >= 3 && !(m_doc.m_pCurPage && kiv::IsReading(m_doc.m_pCurPage));
    });
    kiv::test::processEvents();
    return m_doc.m_pCurPage;
  }

  // The files beside the program named after one of the bus's modules ("<model>-<COM>-<address>.ini").
  QStringList PageFiles() const {
    QStringList names;
    for (const Made& m : m_rows)
      names << QDir(kiv::GetAppDirectory()).entryList({QStringLiteral("*-%1-%2.ini").arg(kCom).arg(m.address)}, QDir::Files);
    return names;
  }

  struct Made {
    int address;
    const kiv::pages::PageRow* row;
  };
  std::vector<Made> m_rows;
  QSize m_viewport;
  CRS485Doc m_doc;
  std::unique_ptr<CErrorList> m_errorList;
  CModuleGUIView* m_host = nullptr;
};

}  // namespace kiv::test
