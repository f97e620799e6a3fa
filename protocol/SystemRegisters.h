// Identity/system block of the library's private register map (holding registers, same for every
// model). Shared by the library and the simulator; devicelib/REGISTERS.md has the table.
#pragma once

#include <cstdint>

namespace qmr::reg {

constexpr uint16_t kPrivateBase = 9000;      // first register of the private block
constexpr uint16_t kInfoTypeHigh = 9000;     // device type, high 16 bits
constexpr uint16_t kInfoTypeLow = 9001;      // device type, low 16 bits
constexpr uint16_t kInfoSuffix = 9002;       // two ASCII letters, first in the high byte
constexpr uint16_t kInfoSeriesTag = 9003;
constexpr uint16_t kInfoFirmware = 9004;
constexpr uint16_t kInfoAddress = 9005;      // writable: takes effect after the reply
constexpr uint16_t kInfoBaudIndex = 9006;    // writable: takes effect after the reply
constexpr uint16_t kInfoCommFormat = 9007;   // writable (0..2) unless 255 = not selectable
constexpr uint16_t kInfoCount = 8;           // 9000..9007 read in one request
constexpr uint16_t kReboot = 9010;           // write 1: reboot
constexpr uint16_t kFactoryReset = 9011;     // write 1: settings to factory values
constexpr uint16_t kCommMode = 9012;         // 0 RS485, 1 RS232
constexpr uint16_t kHeartbeat = 9013;        // broadcast write of kHeartbeatValue
constexpr uint16_t kHeartbeatValue = 0x55AA;
constexpr uint16_t kSystemEnd = 9020;        // 9000..9019 belong to this block

}  // namespace qmr::reg

namespace qmr {

// Baud rates of the baud indexes 0..16.
constexpr int kBaudRates[17] = {1200,   2400,   4800,   9600,   19200,  38400,  57600,  115200, 128000,
                                153600, 230400, 256000, 460800, 500000, 512000, 600000, 750000};
constexpr int kBaudCount = 17;

}  // namespace qmr
