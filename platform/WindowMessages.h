#pragma once
// Numbers of the private window messages (WM_USER + n). One number can carry different
// meanings to different receivers; each meaning has its own name.
#include "platform/WinTypes.h"

constexpr unsigned WM_MODULE_FOUND = WM_USER + 101;  // 0x465
constexpr unsigned WM_DELETE_MODULE = WM_USER + 102;  // 0x466
constexpr unsigned WM_ADD_LOG_ROW = WM_USER + 103;  // 0x467
constexpr unsigned WM_ADD_PACKET_ROW = WM_USER + 103;  // 0x467
constexpr unsigned WM_OPEN_PARAM_CONFIG = WM_USER + 104;  // 0x468
constexpr unsigned WM_TAB_REFRESH = WM_USER + 104;  // 0x468
constexpr unsigned WM_VIEW_ATTACH = WM_USER + 104;  // 0x468
constexpr unsigned WM_PAGE_REFRESH = WM_USER + 105;  // 0x469
constexpr unsigned WM_SEARCH_PROGRESS = WM_USER + 105;  // 0x469
constexpr unsigned WM_CHANNEL_VALUE = WM_USER + 105;  // 0x469
constexpr unsigned WM_TESTER_STATE = WM_USER + 105;  // 0x469
constexpr unsigned WM_PARAM_REFRESH = WM_USER + 106;  // 0x46A
constexpr unsigned WM_FORMAT_CHANGED = WM_USER + 107;  // 0x46B
constexpr unsigned WM_PAGE_PARAMS_READ = WM_USER + 108;  // 0x46C
constexpr unsigned WM_PAGE_BUSY = WM_USER + 109;  // 0x46D
constexpr unsigned WM_PAGE_SHOW_DATA = WM_USER + 110;  // 0x46E
constexpr unsigned WM_CHANNEL_SHOW = WM_USER + 111;  // 0x46F
constexpr WPARAM kChannelShowNotRead = 2;  // WM_CHANNEL_SHOW: the channel's enable was never read
constexpr unsigned WM_AI_DISPLAY_FORMAT = WM_USER + 112;  // 0x470
constexpr unsigned WM_AI_TRANSFORM_MODE = WM_USER + 113;  // 0x471
constexpr unsigned WM_SHOW_HIST_MAX = WM_USER + 114;  // 0x472
constexpr unsigned WM_SHOW_HIST_MIN = WM_USER + 115;  // 0x473
constexpr unsigned WM_SHOW_AVERAGE = WM_USER + 116;  // 0x474
constexpr unsigned WM_WAVE_SET_RANGE = WM_USER + 117;  // 0x475
constexpr unsigned WM_PAGE_SAVE_ROW = WM_USER + 118;  // 0x476
constexpr unsigned WM_REBUILD_CSV_HEADER = WM_USER + 118;  // 0x476
constexpr unsigned WM_DO_SET_STATE = WM_USER + 120;  // 0x478
constexpr unsigned WM_SHOW_AVG_VALUE = WM_USER + 122;  // 0x47A
constexpr unsigned WM_SHOW_AVG_HIST_MAX = WM_USER + 123;  // 0x47B
constexpr unsigned WM_SHOW_AVG_HIST_MIN = WM_USER + 124;  // 0x47C
constexpr unsigned WM_AI_RANGES_SET = WM_USER + 125;  // 0x47D
constexpr unsigned WM_WDG_TIME_SET = WM_USER + 126;  // 0x47E
constexpr unsigned WM_SAMPLE_PERIOD_SET = WM_USER + 127;  // 0x47F
constexpr unsigned WM_HI_ALARM_ENABLES = WM_USER + 128;  // 0x480
constexpr unsigned WM_LO_ALARM_ENABLES = WM_USER + 129;  // 0x481
constexpr unsigned WM_STATUS_WORDS = WM_USER + 130;  // 0x482
constexpr unsigned WM_AVG_HI_ALARM_ENABLE = WM_USER + 134;  // 0x486
constexpr unsigned WM_AVG_LO_ALARM_ENABLE = WM_USER + 135;  // 0x487
constexpr unsigned WM_HI_ALARM_STATES = WM_USER + 138;  // 0x48A
constexpr unsigned WM_LO_ALARM_STATES = WM_USER + 139;  // 0x48B
constexpr unsigned WM_AVG_HI_ALARM_STATE = WM_USER + 140;  // 0x48C
constexpr unsigned WM_AVG_LO_ALARM_STATE = WM_USER + 141;  // 0x48D
constexpr unsigned WM_VALUES_READ = WM_USER + 142;  // 0x48E
constexpr unsigned WM_STATES_REFRESH = WM_USER + 143;  // 0x48F
constexpr unsigned WM_DI_SET_COUNT_ENABLE = WM_USER + 145;  // 0x491
constexpr unsigned WM_DI_SET_COUNT_INIT = WM_USER + 146;  // 0x492
constexpr unsigned WM_DI_SET_MODE = WM_USER + 147;  // 0x493
constexpr unsigned WM_DI_SET_REVERSE = WM_USER + 148;  // 0x494
constexpr unsigned WM_DI_CLEAR_COUNT = WM_USER + 149;  // 0x495
constexpr unsigned WM_DI_CLEAR_OVERFLOW = WM_USER + 150;  // 0x496
constexpr unsigned WM_DI_CLEAR_LATCH = WM_USER + 152;  // 0x498
constexpr unsigned WM_DI_APPLY_MODE = WM_USER + 154;  // 0x49A
constexpr unsigned WM_DI_SET_FILTER = WM_USER + 156;  // 0x49C
constexpr unsigned WM_DI_SET_LOW_WIDTH = WM_USER + 157;  // 0x49D
constexpr unsigned WM_DI_SET_HIGH_WIDTH = WM_USER + 158;  // 0x49E
constexpr unsigned WM_DO_STATES_READ = WM_USER + 159;  // 0x49F
constexpr unsigned WM_DIO_STATES = WM_USER + 160;  // 0x4A0
constexpr unsigned WM_DO_SET_SAFE_POWERON = WM_USER + 161;  // 0x4A1
constexpr unsigned WM_DO_APPLY_MODE = WM_USER + 162;  // 0x4A2
constexpr unsigned WM_DO_WRITE_STATE = WM_USER + 163;  // 0x4A3
constexpr unsigned WM_DO_SET_MODE = WM_USER + 164;  // 0x4A4
constexpr unsigned WM_DO_SET_DELAYS = WM_USER + 165;  // 0x4A5
constexpr unsigned WM_DO_SET_DELAY_LOW_TO_HIGH = WM_USER + 166;  // 0x4A6
constexpr unsigned WM_DO_SET_DELAY_HIGH_TO_LOW = WM_USER + 167;  // 0x4A7
constexpr unsigned WM_DO_SET_LOW_WIDTH = WM_USER + 168;  // 0x4A8
constexpr unsigned WM_DO_SET_HIGH_WIDTH = WM_USER + 169;  // 0x4A9
constexpr unsigned WM_DO_SET_PULSE_COUNT = WM_USER + 170;  // 0x4AA
constexpr unsigned WM_DO_SET_APPEND_COUNT = WM_USER + 171;  // 0x4AB
constexpr unsigned WM_DO_STOP_PULSE = WM_USER + 173;  // 0x4AD
constexpr unsigned WM_DO_CLEAR_APPEND_COUNT = WM_USER + 175;  // 0x4AF
constexpr unsigned WM_AI_SET_CHANGED = WM_USER + 108;  // 0x46C, the QMR-3142 AI tab's meaning

// System messages the layer delivers through onMessage as well.
constexpr unsigned WM_TIMER = 0x0113;         // wParam = timer id
constexpr unsigned WM_DEVICECHANGE = 0x0219;  // wParam = DBT_*, lParam = COM number of the port
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
