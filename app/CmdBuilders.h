#pragma once
// What the command tester knows about Modbus RTU frames: the function table with its help texts,
// the analog module table of the "AI采集" builder, hex text parsing, CRC and expected reply lengths.
#include <QString>

#include <cstdint>

struct SModbusFunction {
  int nCode;
  const char* pszName;
};
constexpr int kModbusFunctionCount = 8;
extern const SModbusFunction g_ModbusFunctions[kModbusFunctionCount];
// Help texts indexed like g_ModbusFunctions.
extern const char* const g_FunctionRequestHelp[kModbusFunctionCount];
extern const char* const g_FunctionResponseHelp[kModbusFunctionCount];
// "%d %s" of the entry, e.g. "3 Read multiple registers".
QString FunctionComboText(int index);
// The request text followed directly by the response text.
QString FunctionHelpText(int index);

struct SAnalogModel {
  QString strName;
  int nChannels;          // analog inputs; 0 = no AI reading
  int nRegsPerChannel;
  int nFirstRegister;     // default first input register
};
constexpr int kAnalogModelCount = 72;
const SAnalogModel& AnalogModel(int index);

constexpr int kFrameBufferSize = 256;  // the largest Modbus RTU frame

// Hex digits "0".."9", "A".."F" and blanks only (the caller upper-cases first); blanks are dropped,
// digits taken in pairs (first = high nibble), an unpaired last digit ignored. At most capacity
// bytes are stored. False on any other character.
bool ParseHexText(const char* text, int length, uint8_t* out, int capacity, int* count);
// Appends the CRC (bits 8-15 first); the buffer must hold count + 2 bytes.
void AppendCrc(uint8_t* bytes, int* count);
// Reply length the request's function code implies (0 = unknown).
int ExpectedReplyLength(const uint8_t* request, int count);
// Read request of function 1..4 with its CRC (8 bytes); other codes: "not support" and false.
bool BuildReadRequest(int functionCode, int deviceId, int firstRegister, int regsPerUnit, int count,
                      uint8_t out[8], int* length);
