// Watchdog and safe-communication calls.
#include "devicelib/calls/CallMacros.h"

// Several of these calls share a scalar. Enable and close write 1 and 0 to sWdgEnable, and the
// status is reset by writing 0 to the scalar it is read from. The safe time is reached under two
// pairs of names, so a change to sSafeTime affects both.
QMR_SCALAR_CMD(EnableWatchdog, sWdgEnable, 1)
QMR_SCALAR_CMD(CloseWatchdog, sWdgEnable, 0)
QMR_SCALAR_GET(GetWatchdogStatus, sWdgStatus)
QMR_SCALAR_CMD(ResetWatchdogStatus, sWdgStatus, 0)
QMR_SCALAR_GET(GetWatchdogTimeoutVal, sWdgTimeout)
QMR_SCALAR_SET(SetWatchdogTimeoutVal, sWdgTimeout)
QMR_SCALAR_GET(GetDevSafeTime, sSafeTime)
QMR_SCALAR_SET(SetDevSafeTime, sSafeTime)
QMR_ONE_GET_W(WdgGetTime, sSafeTime)
QMR_ONE_SET_W(WdgSetTime, sSafeTime)
QMR_ONE_GET_W(WdgGetMode, sSafeMode)
QMR_ONE_SET_W(WdgSetMode, sSafeMode)

// The model's own registers.
extern "C" int32_t QMR8642K_GetDevSafeTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v) {
  // The register comes from the caller, and the pointer is handed on without a check here.
  return qmrcalls::rawGet(h, a, 3, reg, 1, false, v);
}
extern "C" int32_t QMR8642K_SetDevSafeTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t v) {
  // The address of the by-value parameter serves as a one-element array, which is enough because
  // the count is fixed at 1.
  return qmrcalls::rawSet(h, a, reg, 1, false, &v);
}
// Defines one get and one set call with the same parameter order. The value array must hold count
// entries, and w is turned into the register width by wideWidth in both directions.
#define QMR_WDG_ADDR(GETNAME, SETNAME)                                                                       \
  extern "C" int32_t QMR8642K_##GETNAME(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t count,         \
                                        int32_t w) {                                                         \
    return qmrcalls::rawGet(h, a, 3, reg, count, qmrcalls::wideWidth(w), v);                                 \
  }                                                                                                          \
  extern "C" int32_t QMR8642K_##SETNAME(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t count,   \
                                        int32_t w) {                                                         \
    return qmrcalls::rawSet(h, a, reg, count, qmrcalls::wideWidth(w), v);                                    \
  }
// The time and mode pairs have identical bodies, so only the register passed in decides which
// setting is touched.
QMR_WDG_ADDR(WdgGetTime_Addr, WdgSetTime_Addr)
QMR_WDG_ADDR(WdgGetMode_Addr, WdgSetMode_Addr)
