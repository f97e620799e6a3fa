#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (corpus/<target>/): small, real-looking inputs.
Run from anywhere; it rewrites only the files it names, so inputs kept from fuzzing stay."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def crc(data):
    c = 0xFFFF
    for b in data:
        c ^= b
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    return bytes(data) + bytes([c & 0xFF, c >> 8])


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- reply: call kind, parameter, then the module's replies (two-byte length, bytes) ----
# Kinds as in ReplyFuzz.cpp's table.
READ_COILS, READ_DISCRETES, READ_INPUT16, READ_REGS, READ_U32, READ_FLOAT = range(6)
WRITE_COIL, WRITE_REG, FORCE_COILS, WRITE_REGS16, WRITE_U32_BE, GET_INFO, SET_INFO = range(6, 13)
GET_MODE, REBOOT, HOST_OK, AI_GET, AI_GET_ADDR, AI_AVG, AI_SET_RANGE, GET_DO, GET_AD_STATUS = range(13, 22)
RAW_WRITE_READ, RAW_READ = 22, 23


def reply_input(kind, param, *replies):
    out = bytes([kind, param])
    for r in replies:
        out += struct.pack(">H", len(r)) + r
    return out


def regs_reply(fc, values, addr=1):
    body = bytes([addr, fc, 2 * len(values)]) + b"".join(struct.pack(">H", v) for v in values)
    return crc(body)


def bits_reply(fc, count, pattern=0x55, addr=1):
    n = (count + 7) // 8
    return crc(bytes([addr, fc, n]) + bytes([pattern] * n))


def echo(fc, a, b, addr=1):
    return crc(bytes([addr, fc]) + struct.pack(">HH", a, b))


SYSTEM = regs_reply(3, [1, 8, 4, 8, 8, 4, 0, 0])  # map version 1, AI 8, AO 4, DI 8, DO 8, counters 4

put("reply", "fc01-coils", reply_input(READ_COILS, 1, bits_reply(1, 10)))
put("reply", "fc01-two-chunks", reply_input(READ_COILS, 230, bits_reply(1, 2000), bits_reply(1, 71)))
put("reply", "fc02-discretes", reply_input(READ_DISCRETES, 7, bits_reply(2, 8, 0xA5)))
put("reply", "fc04-input-regs", reply_input(READ_INPUT16, 9, regs_reply(4, list(range(100, 110)))))
put("reply", "fc03-regs", reply_input(READ_REGS, 3, regs_reply(3, [1, 2, 3, 4])))
put("reply", "fc03-u32", reply_input(READ_U32, 3, regs_reply(3, [0x1234, 0x5678, 0x9ABC, 0xDEF0])))
put("reply", "fc03-float", reply_input(READ_FLOAT, 1, regs_reply(3, [0x0000, 0x3F80])))
put("reply", "fc05-echo", reply_input(WRITE_COIL, 3, echo(5, 3, 0xFF00)))
put("reply", "fc06-echo", reply_input(WRITE_REG, 9, echo(6, 40, 9)))
put("reply", "fc15-echo", reply_input(FORCE_COILS, 1, echo(15, 0, 10)))
put("reply", "fc16-echo", reply_input(WRITE_REGS16, 4, echo(16, 0, 5)))
put("reply", "fc16-u32-echo", reply_input(WRITE_U32_BE, 2, echo(16, 0, 4)))
put("reply", "exception-illegal-address", reply_input(READ_REGS, 0, crc(bytes([1, 0x83, 2]))))
put("reply", "foreign-address", reply_input(READ_INPUT16, 0, regs_reply(4, [7], addr=9)))
put("reply", "bad-crc", reply_input(READ_REGS, 0, regs_reply(3, [7])[:-1] + b"\x00"))
put("reply", "short", reply_input(READ_INPUT16, 4, regs_reply(4, [1, 2, 3, 4, 5])[:9]))
put("reply", "no-reply", reply_input(READ_INPUT16, 0, b""))
put("reply", "device-info", reply_input(GET_INFO, 0, regs_reply(3, [0, 0x3874, 0x2020, 0, 0x614, 1, 7, 0])))
put("reply", "set-device-info", reply_input(SET_INFO, 2, echo(16, 9005, 3)))
put("reply", "comm-mode", reply_input(GET_MODE, 0, regs_reply(3, [0])))
put("reply", "reboot", reply_input(REBOOT, 1, echo(6, 9010, 1)))
put("reply", "heartbeat", reply_input(HOST_OK, 0))
put("reply", "ai-values", reply_input(AI_GET, 65, SYSTEM, regs_reply(3, [0x8000, 0, 0x8001, 0])))
put("reply", "ai-values-addr", reply_input(AI_GET_ADDR, 7, regs_reply(4, [0x4000 + i for i in range(16)])))
put("reply", "ai-average", reply_input(AI_AVG, 0, regs_reply(3, [0x1234, 0])))
put("reply", "ai-set-range", reply_input(AI_SET_RANGE, 3, SYSTEM, echo(16, 9364, 8)))
put("reply", "do-record", reply_input(GET_DO, 0, SYSTEM, regs_reply(3, [1, 0] * 8)))
put("reply", "ad-status", reply_input(GET_AD_STATUS, 7, SYSTEM, regs_reply(3, [1, 0] * 8)))
put("reply", "raw-reply-fits", reply_input(RAW_WRITE_READ, 25, regs_reply(3, list(range(10)))))
put("reply", "raw-reply-too-long", reply_input(RAW_WRITE_READ, 6, regs_reply(3, list(range(10)))))
put("reply", "raw-read-small", reply_input(RAW_READ, 3, regs_reply(4, [1, 2])))
put("reply", "raw-unknown-code", reply_input(RAW_WRITE_READ, 0, crc(bytes([1, 0x41, 1, 2, 3]))))

# ---- request: pieces of { flags, length, bytes }; flags 1 = append CRC, 2 = silence after ----
MODULE_BIT = {2: 0, 3: 1, 5: 2, 7: 3, 9: 4, 10: 5, 14: 6, 200: 7}  # address -> bit, as RequestFuzz.cpp


def piece(flags, body):
    return bytes([flags]) + struct.pack(">H", len(body)) + body


def on_bus(*addresses):
    return bytes([sum(1 << MODULE_BIT[a] for a in addresses)])


def req(addr, fc, *words):
    return bytes([addr, fc]) + b"".join(struct.pack(">H", w) for w in words)


put("request", "fc01", on_bus(2) + piece(1, req(2, 1, 0, 16)))
put("request", "fc02", on_bus(3) + piece(1, req(3, 2, 0, 16)))
put("request", "fc03-identity", on_bus(5) + piece(1, req(5, 3, 9000, 8)))
put("request", "fc03-system", on_bus(5) + piece(1, req(5, 3, 9020, 8)))
put("request", "fc04", on_bus(5) + piece(1, req(5, 4, 0, 8)))
put("request", "fc05", on_bus(2) + piece(1, req(2, 5, 3, 0xFF00)))
put("request", "fc06-address", on_bus(3) + piece(1, req(3, 6, 9005, 42)) + piece(1, req(42, 3, 9000, 8)))
put("request", "fc15", on_bus(2) + piece(1, req(2, 15, 0, 10) + bytes([2, 0xFF, 0x03])))
put("request", "fc16", on_bus(5) + piece(1, req(5, 16, 9300, 2) + bytes([4, 0, 1, 0, 2])))
put("request", "fc16-identity", on_bus(7) + piece(1, req(7, 16, 9005, 3) + bytes([6, 0, 4, 0, 3, 0, 1])))
put("request", "unknown-code", on_bus(5) + piece(3, req(5, 0x41, 1)))
put("request", "broadcast", on_bus(2, 3, 5, 7, 9, 10, 14, 200) + piece(1, req(0, 6, 9013, 0x55AA)))
put("request", "bad-crc", on_bus(5) + piece(2, crc(req(5, 3, 0, 1))[:-1] + b"\x00"))
put("request", "split-frame", on_bus(14) + piece(0, crc(req(14, 1, 0, 16))[:3]) + piece(2, crc(req(14, 1, 0, 16))[3:]))
put("request", "two-frames", on_bus(2, 9) + piece(0, crc(req(9, 4, 0, 1)) + crc(req(2, 1, 0, 8))))
put("request", "calibration-frame", on_bus(5) + piece(2, bytes([0xA5, 5, 9, 0xF1, 0, 0x10, 0x27, 0, 0x24])))
put("request", "upload-on", on_bus(200) + piece(1, req(200, 16, 4000, 3) + bytes([6, 0, 1, 0, 0, 0, 4])) +
    piece(5 << 2, b"") + piece(5 << 2, b""))

# ---- datafile: recorder files ----
def header(channels):
    return "Time," + ",".join(f"AI{c}({unit})" for c, unit in channels) + ",\r\n"


def rows(count, channels, start=0):
    out = ""
    for r in range(count):
        t = f"2024-03-05 10:{(start + r) // 60 % 60:02d}:{(start + r) % 60:02d}"
        out += t + "," + ",".join(f"{(r * 7 + c) % 200 / 10:.3f}" for c in range(channels)) + ",\r\n"
    return out


three = (header([(0, "mA"), (1, "mA"), (2, "V")]) + rows(12, 3) +
         header([(0, "mA")]) + rows(5, 1, 100) +
         header([(c, "℃") for c in range(8)]) + rows(20, 8, 200))
put("datafile", "three-segments", three.encode("gbk"))
put("datafile", "utf8-bom", b"\xef\xbb\xbf" + (header([(0, "℃"), (1, "℃")]) + rows(4, 2)).encode("utf-8"))
put("datafile", "unterminated-last-row", (header([(0, "V")]) + rows(3, 1) + "2024-03-05 11:00:00,1.5").encode())
put("datafile", "bad-lines", (header([(0, "V"), (1, "V")]) + "garbage\r\n\r\n" + rows(2, 2) +
                               "Txx,no channels\r\n" + rows(1, 2)).encode())
put("datafile", "header-past-64k", ("Time," + "AI1(V)," * 10000 + "\n" + rows(2, 1)).encode())
put("datafile", "row-past-64k", (header([(0, "V")]) + "2024-03-05 10:00:00," + "1.0," * 20000 + "\n" +
                                 rows(3, 1)).encode())
put("datafile", "many-rows", (header([(0, "V")]) + rows(600, 1)).encode())

# ---- profile: an exported analog-input configuration, and odd files ----
def ini(lines):
    return ("\r\n".join(lines) + "\r\n").encode("gbk")


ai = ["[QMR-3874]", "AIChannelCount=3", "[]", "AvgUpAlarmMode=1", "AvgDownAlarmMode=0",
      "AvgUpAlarmVal=60000", "AvgDownAlarmVal=100"]
for c in range(3):
    ai += [f"[AI{c}]", "ChannelEnable=1", f"SampleRange={c + 7}", f"ShowType={2 if c == 1 else 0}",
           "AvgChannelEnable=1", "UpAlarmMode=0", "DownAlarmMode=0", "UpAlarmVal=0", "DownAlarmVal=0",
           f"Unit={'℃' if c == 1 else ''}", f"MaxValue={'100.000' if c == 1 else ''}",
           f"MinValue={'-20.000' if c == 1 else ''}"]
put("profile", "ai-config", ini(ai))
put("profile", "odd-lines", ini(["; comment", "[ Spaced ]", "  key = \"quoted\"  ", "novalue", "=empty name",
                                 "[unclosed", "Key=1", "KEY=2", "[中文]", "名称=值"]))
put("profile", "broken-cp936", b"[AI0]\r\nUnit=\x81\r\nName=\xa1\r\n[\xff\xfe]\r\nx=\x80\x80\r\n")
put("profile", "lf-and-no-end", b"[A]\nk=-2147483649\nn=99999999999\n[B]\nv=+12abc")

# ---- hexcmd: flags (1 = add CRC), then the typed text ----
put("hexcmd", "read-regs", b"\x01" + b"01 03 00 00 00 0A")
put("hexcmd", "read-regs-with-crc", b"\x00" + b"01 03 00 00 00 0A C5 CD")
put("hexcmd", "lower-case", b"\x01" + b"01 04 00 00 00 0a")
put("hexcmd", "write-regs", b"\x01" + b"01 10 00 00 00 02 04 00 01 00 02")
put("hexcmd", "coils", b"\x01" + b"02 0F 00 00 00 0A 02 FF 03")
put("hexcmd", "odd-digit", b"\x01" + b"01 05 00 03 FF 00 7")
put("hexcmd", "no-blanks", b"\x00" + b"0106000A0001")
put("hexcmd", "not-hex", b"\x01" + b"01 0G 00")
put("hexcmd", "wide-text", b"\x01" + "０１ ０３".encode())
put("hexcmd", "long", b"\x01" + b"01 10 00 00 00 7B F6 " + b"00 11 " * 123)

put("request", "fc03-sensors", on_bus(10) + piece(1, req(10, 3, 9300, 16)))
put("request", "fc04-energy", on_bus(9) + piece(1, req(9, 4, 0, 40)))
