#pragma once
// The port settings page's choices for each COM number (line settings and packet display), kept in
// the program's settings file under PortSettings/COMn, so that the next start shows them again.
#include "core/LineSettings.h"

#include <optional>

struct SKeptLine {
  kiv::LineSettings line;
  int showPackets = 0;
};

void KeepLineSettings(int com, const kiv::LineSettings& line, int showPackets);
// None when nothing is kept for the port, or what is kept is no set the page could have chosen.
std::optional<SKeptLine> KeptLineSettings(int com);
