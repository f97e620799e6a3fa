/* QMR8642K_32: device library for RS-485 data-acquisition modules speaking Modbus RTU.
 *
 * Conventions: handles are int32_t, -1 = none. The first argument is the port's handle (except
 * CreateDevice, GetDllVersion, CRCVerify), the second nearly always the module address 0..255.
 * Results: nonzero = done, unless a function says otherwise. On failure output buffers are left
 * untouched. Every function may be called from several threads at once with the same handle; the
 * library runs one exchange at a time per port. Events are Linux eventfds: the library signals one
 * by writing the 64-bit value 1.
 */
#ifndef QMR8642K_32_H
#define QMR8642K_32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records ---- */

#define QMR8642K_PACKAGE_DATA_SIZE 2048
#define QMR8642K_PACKAGE_BATCH 100        /* records handed over per QMR8642K_GetPackage */
#define QMR8642K_UPLOAD_FRAME_SIZE 1024   /* bytes a QMR8642K_GetAutoUploadPacket buffer holds */

/* One recorded frame (2,060 bytes). */
typedef struct SPackageRecord {
  int32_t nPort;       /* COM number, low byte used */
  int32_t nDirection;  /* 0 = sent by the host, 1 = received, 2 = a step check the host sent, 3 = a request
                        * held back (its module out of step, the check not proven): not on the line */
  uint8_t data[QMR8642K_PACKAGE_DATA_SIZE];
  int32_t nLength;     /* valid bytes in data */
} SPackageRecord;

/* A module's identity (28 bytes). */
typedef struct _QMR8642K_DEVICE_INFO {
  int32_t nDeviceType;       /* model number as hex digits, e.g. 0x3444; long models a 32-bit id */
  int32_t nModelSuffix;      /* two ASCII letters, first in bits 8..15, 0x20 = blank */
  int32_t nSeriesTag;        /* 0x7365 marks the extended "E" series */
  int32_t nFirmwareVersion;  /* three hex digits, 0x614 = V6.14 */
  int32_t nAddress;          /* 0..255 */
  int32_t nBaudIndex;        /* 0..16 */
  int32_t nCommFormat;       /* 0..2 = 8N/8E/8O, 255 = no selectable format */
} _QMR8642K_DEVICE_INFO;

/* ---- Version, port map, errors ---- */

int32_t QMR8642K_GetDllVersion(int32_t* version);  /* writes 42; returns 1 */

/* The COM-number-to-line map. A COM number maps to a tty path or to a simulated bus described by an
 * INI file (loaded in-process). Setting one replaces the other. Null or "" removes the entry. */
int32_t QMR8642K_SetPortPath(int32_t com, const char* ttyPath);
int32_t QMR8642K_SetPortSimulator(int32_t com, const char* busIniPath);
/* The line of the simulated bus a COM number maps to, as QMR8642K_InitDevice takes it (baud index,
 * data bits, stop-bits index, parity index); 0 when the COM number maps to no simulated bus or its
 * speed is none of the baud table's. */
int32_t QMR8642K_GetPortSimulatorLine(int32_t com, int32_t* baudIndex, int32_t* dataBits, int32_t* stopBitsIndex,
                                      int32_t* parityIndex);

/* The calling thread (a program's UI thread) never waits on the line: each of its calls runs its
 * exchanges on a thread of their own while the caller calls pump(context) every few milliseconds
 * (serving its events) until they end. A call's result and order are unchanged. Null: none. */
int32_t QMR8642K_SetCallerPump(void (*pump)(void* context), void* context);

/* Result of the last call on a handle (0 = it succeeded, else why it failed): the calling thread's
 * own last call on it, else the handle's last call by any thread; and the text of a code. */
int32_t QMR8642K_GetLastError(int32_t h);
const char* QMR8642K_ErrorText(int32_t code);

/* ---- Ports ---- */

int32_t QMR8642K_CreateDevice(int32_t com);  /* handle, -1: no such port, in use, no permission */
/* baudIndex 0..16 (1200 .. 750000 bps), dataBits 5..8, stopBitsIndex 0..2 = 1/1.5/2,
 * parityIndex 0..2 = none/even/odd, timeoutMs reply time-out, flowIndex 0..3 =
 * none/XON-XOFF/RTS-CTS/DSR-DTR. */
int32_t QMR8642K_InitDevice(int32_t h, int32_t baudIndex, int32_t dataBits, int32_t stopBitsIndex,
                            int32_t parityIndex, int32_t timeoutMs, int32_t flowIndex);
int32_t QMR8642K_EnablePacketsGap(int32_t h, int32_t enable, int32_t gapMs);
int32_t QMR8642K_ReleaseDevice(int32_t h);

/* ---- Packet recording ---- */

/* eventFd: an eventfd signalled while records wait; -1 stops recording and drops what waits. */
int32_t QMR8642K_InitPackageEvent(int32_t h, int32_t eventFd);
/* Hands over up to 100 records, oldest first; *count gets their number. Returns the count. */
int32_t QMR8642K_GetPackage(int32_t h, int32_t* count, SPackageRecord* records);
/* Records dropped because the monitor did not fetch them in time (since the port was opened). */
int32_t QMR8642K_GetPackageDropCount(int32_t h);

/* ---- Late replies ---- */

/* A reply that came after its request's call had ended and was not taken for another request's. One
 * note per run of a module's late replies (its proven reply to the request it was asked ends the
 * run), and one for each write the module carried out after its call had failed (its echo came
 * late); the newest 64 are kept. eventFd: an eventfd signalled when a note is added; -1 none. */
int32_t QMR8642K_InitLateReplyEvent(int32_t h, int32_t eventFd);
/* Takes the oldest note: the module's address and the milliseconds from the request it answered to
 * its arrival. Returns 1 when a note was taken, 0 when none waits or the handle is not open. */
int32_t QMR8642K_GetLateReply(int32_t h, int32_t* address, int32_t* afterMs);
/* The same, with the function code of the request the reply answered and acted = 1 when it is the
 * echo of a write whose call failed: the module holds what was written. */
int32_t QMR8642K_GetLateReplyOf(int32_t h, int32_t* address, int32_t* afterMs, int32_t* function, int32_t* acted);

/* ---- Raw frames ---- */

/* Modbus RTU CRC-16 with the first wire byte in bits 8..15 (01 03 00 00 00 0A -> 0xC5CD). */
int32_t QMR8642K_CRCVerify(const uint8_t* bytes, int32_t count);
/* One exchange: sends length bytes, reads one reply into reply. *replyLength in: the expected length,
 * which is also the buffer's capacity (0 = unknown, capacity 256); out: bytes stored. Returns the byte
 * count of the reply (> 0), 0 or less on failure (no reply, or a reply longer than the buffer: then the
 * buffer holds its first bytes). */
int32_t QMR8642K_WriteReadChar(int32_t h, const uint8_t* request, int32_t length, uint8_t* reply,
                               int32_t* replyLength, int32_t timeoutMs);
/* Writes length raw bytes; returns the count written, negative on failure. */
int32_t QMR8642K_WriteDeviceChar(int32_t h, const uint8_t* bytes, int32_t length, int32_t timeoutMs);
/* Reads up to capacity bytes of a reply (ends at capacity or at silence); returns the count, 0 = none. */
int32_t QMR8642K_ReadDeviceChar(int32_t h, uint8_t* buffer, int32_t capacity, int32_t timeoutMs);

/* ---- Module information and system ---- */

int32_t QMR8642K_GetDeviceInfo(int32_t h, int32_t a, _QMR8642K_DEVICE_INFO* info);
/* Changes address, baud index and communication format of the module at address a. */
int32_t QMR8642K_SetDeviceInfo(int32_t h, int32_t a, const _QMR8642K_DEVICE_INFO* info);
int32_t QMR8642K_RebootDevice(int32_t h, int32_t a, int32_t value);
int32_t QMR8642K_RebootDevice_Addr(int32_t h, int32_t a, int32_t reg, int32_t value);
int32_t QMR8642K_ResetDevice(int32_t h, int32_t a, int32_t value);
int32_t QMR8642K_GetCommunicationMode(int32_t h, int32_t a, int32_t* mode);  /* 0 RS485, 1 RS232 */
int32_t QMR8642K_SetCommunicationMode(int32_t h, int32_t a, int32_t mode);
int32_t QMR8642K_HostIsOK(int32_t h);  /* heartbeat, broadcast to every module of the port */

/* ---- Raw Modbus access (register and coil addresses are zero-based protocol addresses) ---- */

int32_t QMR8642K_ReadCoils(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* values);
int32_t QMR8642K_ReadDiscretes(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* values);
int32_t QMR8642K_ForceMultiCoils(int32_t h, int32_t a, int32_t first, int32_t count,
                                 const uint8_t* values);
int32_t QMR8642K_WriteCoil(int32_t h, int32_t a, int32_t coil, int32_t value);

/* Byte forms carry wire bytes, two per register, high byte first. UInt32 forms count values of two
 * registers, low-order register first; _BigEndian high-order first; Float32 as UInt32. */
int32_t QMR8642K_ReadInputRegs(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* bytes);
int32_t QMR8642K_ReadInputRegsUInt16(int32_t h, int32_t a, int32_t first, int32_t count,
                                     uint16_t* values);
int32_t QMR8642K_ReadInputRegsUInt32(int32_t h, int32_t a, int32_t first, int32_t count,
                                     uint32_t* values);
int32_t QMR8642K_ReadMultiRegs(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* bytes);
int32_t QMR8642K_ReadMultiRegsUInt16(int32_t h, int32_t a, int32_t first, int32_t count,
                                     uint16_t* values);
int32_t QMR8642K_ReadMultiRegsUInt32(int32_t h, int32_t a, int32_t first, int32_t count,
                                     uint32_t* values);
int32_t QMR8642K_ReadMultiRegsUInt32_BigEndian(int32_t h, int32_t a, int32_t first, int32_t count,
                                               uint32_t* values);
int32_t QMR8642K_ReadMultiRegsFloat32(int32_t h, int32_t a, int32_t first, int32_t count,
                                      float* values);
int32_t QMR8642K_WriteMultiRegs(int32_t h, int32_t a, int32_t first, int32_t count,
                                const uint8_t* bytes);
int32_t QMR8642K_WriteMultiRegsUInt16(int32_t h, int32_t a, int32_t first, int32_t count,
                                      const uint16_t* values);
int32_t QMR8642K_WriteMultiRegsUInt32(int32_t h, int32_t a, int32_t first, int32_t count,
                                      const uint32_t* values);
int32_t QMR8642K_WriteMultiRegsUInt32_BigEndian(int32_t h, int32_t a, int32_t first, int32_t count,
                                                const uint32_t* values);
int32_t QMR8642K_WriteMultiRegsFloat32(int32_t h, int32_t a, int32_t first, int32_t count,
                                       const float* values);
/* value: 0..65535 (or -32768..-1 as its 16-bit pattern). */
int32_t QMR8642K_WriteSingleReg(int32_t h, int32_t a, int32_t reg, int32_t value);
int32_t QMR8642K_WriteOutPutReg(int32_t h, int32_t a, int32_t reg, int32_t value);

/* ---- Active upload ---- */

/* Starts collecting the frames module a sends of its own: writes 1 to the module's upload control
 * register controlReg, then takes every frame from a; after silenceMs without a frame the upload
 * counts as ended. frameBytes > 0 accepts only frames with that many data bytes. *eventFd gets an
 * eventfd (owned by the library until QMR8642K_ReleaseAutoUpload) signalled per frame. */
int32_t QMR8642K_InitAutoUpload(int32_t h, int32_t a, int32_t silenceMs, int32_t* eventFd,
                                int32_t frameBytes, int32_t controlReg);
/* Copies the oldest waiting frame (address, function, byte count, data, CRC) into frame (1024
 * bytes); *pending = frames still waiting, *active = 0 once the upload has ended. 1 = copied. */
int32_t QMR8642K_GetAutoUploadPacket(int32_t h, uint8_t* frame, int32_t* pending, int32_t* active);
/* Ends the upload: writes 0 to the control register, then stops taking frames and closes the
 * event. 0 when the module did not take the write: while its frames still come the upload goes on
 * as before (the event stays open; call again to end it); once it had ended it is released all the
 * same. 1 also when no upload runs. */
int32_t QMR8642K_ReleaseAutoUpload(int32_t h);

#ifdef __cplusplus
}
#endif

#include "devicelib/QMR8642K_32_calls.h"

#endif
