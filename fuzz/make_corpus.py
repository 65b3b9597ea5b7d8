#!/usr/bin/env python3
"""Writes the seed inputs in fuzz/corpus/. Run again after changing a seed
here; the layouts are those described at the top of each fuzz target."""

import pathlib
import shutil
import struct

HERE = pathlib.Path(__file__).resolve().parent / "corpus"

# Read-order byte of the reads target: bit i set = read i mod 8 is a number.
INTEGERS, NUMBERS = 0x00, 0xFF
# Choice, X, Y, answer, as a dialogue cycle reads them.
SESSION = 0b01100110
# Read-size selectors of the reads target.
READ_ALL, READ_1, READ_2, READ_3, READ_7 = 0, 1, 2, 3, 4
READ_16383, READ_16384, READ_16385 = 6, 7, 8

# Option bits of the dialogue target.
DEVICE, CRLF, FAILS = 1, 2, 0x1C
def dialogue_read(index):  # 0 all, 1, 2, 3, 5, 64, 16383, 16385 bytes
    return index << 5

LONG_FIELD = "1" + "0" * 254                      # exactly 255 characters
LONG_FRACTION = "0." + "0" * 252 + "1"            # 255, value 10^-253
OVER_LONG = "9" * 255 + "9e9"                     # a field, then another
NEAR_MAX = "1.797693134862315807937289714053e308" # between DBL_MAX and the
                                                  # overflow boundary

READS = {
    "session": (SESSION, READ_ALL, "1\n2.5\n3.25\n0\n2\n-7\n0.5\n1\n"),
    "session-bytewise": (SESSION, READ_1, "4\n1\n3\n0\n"),
    "crlf-lines": (SESSION, READ_2, "1\r\n2\r\n3\r\n0\r\n"),
    "cr-inside-number": (NUMBERS, READ_ALL, "1\r2.\r5e\r1 -\r3"),
    "overflow": (NUMBERS, READ_ALL, "1e308 1e309"),
    "overflow-negative": (NUMBERS, READ_ALL, "-1e309"),
    "overflow-near-max": (NUMBERS, READ_ALL,
                          "1.7976931348623157e308 " + NEAR_MAX),
    "overflow-huge-exponent": (NUMBERS, READ_ALL, "1e99999999999999999999"),
    "double-rounding": (NUMBERS, READ_ALL, "982e-8 1.0005 9007199254740993"),
    "subnormals": (NUMBERS, READ_3,
                   "4.9406564584124654e-324 2.4703282292062327e-324 "
                   "2.4703282292062328e-324 2.2250738585072011e-308"),
    "tiny": (NUMBERS, READ_ALL, "1e-99999999999999999999 -1e-400 0e999999"),
    "lone-signs": (NUMBERS, READ_ALL, "+ - -e +. -.e- e5 . 1e 1e+"),
    "lone-signs-integer": (INTEGERS, READ_ALL, "+ - +-5 -+5 -0 +7"),
    "letters": (0b10101010, READ_ALL, "abc 1 x 2.5 y"),
    "two-points": (NUMBERS, READ_ALL, "1.2.3 4e5e6 7e+-8"),
    "ctrl-z": (SESSION, READ_ALL, "12\x1a34"),
    "ctrl-z-in-field": (NUMBERS, READ_1, "1.5e\x1a7"),
    "ctrl-z-first": (INTEGERS, READ_ALL, "\x1a1 2 3"),
    "nul": (0b01010101, READ_ALL, "1\x002\x00.5\x00"),
    "white-space": (SESSION, READ_ALL, "\t\v\f 1\n\n\n 2 \t3\f0"),
    "integer-range": (INTEGERS, READ_ALL,
                      "32767 32768 -32768 -32769 65535 65536 65537 -1 -65536 "
                      "99999999999999999999"),
    "integer-65535-digits": (INTEGERS, READ_16384, "7" * 65535 + "8 9"),
    "long-digit-run": (NUMBERS, READ_ALL, "1" * 300 + " " + "0" * 300 + "1"),
    "field-255": (NUMBERS, READ_ALL, LONG_FIELD + " " + LONG_FRACTION),
    "field-256": (NUMBERS, READ_7, OVER_LONG),
    "field-255-exponent": (NUMBERS, READ_ALL,
                           "0" * 250 + "1e308 " + "0." + "0" * 240 + "1e-80"),
    "block-boundary": (NUMBERS, READ_16383, " " * 16380 + "123.456e2 7"),
    "block-boundary-2": (SESSION, READ_16385, "\n" * 16383 + "1\r\n2\r\n"),
    # What the stream keeps across a refill: a field, carriage returns at
    # the edges of small blocks, an exponent cut after 255 characters.
    "field-carried": (NUMBERS, READ_16384,
                      " " * 16379 + "-12.5e-3 " + "1" * 250 + "e2 7"),
    "cr-at-block-edges": (SESSION, READ_3, "1\r\r\n2.\r5\r\n-\r3\r\n0\r"),
    "ctrl-z-after-cr": (NUMBERS, READ_2, "1.5\r\x1a7"),
    "exponent-cut": (NUMBERS, READ_ALL, "1e" + "0" * 260 + "5 2e" + "0" * 252 + "12"),
}

# The cycle: choice, X, Y (for 1 to 4), then the continue answer.
DIALOGUE = {
    "add": (0, "1\n2\n3\n1\n"),
    "subtract-crlf": (CRLF, "2\n10.5\n0.25\n1\n"),
    "multiply-device": (DEVICE, "3\n1.5\n-4\n1\n"),
    "divide-device-crlf": (DEVICE | CRLF, "4\n1\n3\n1\n"),
    "several-cycles": (0, "1\n1\n1\n0\n2\n5\n3\n0\n3\n2\n2\n0\n4\n9\n3\n1\n"),
    "bytewise": (DEVICE | dialogue_read(1), "1\n2\n3\n0\n4\n1\n8\n1\n"),
    "zero-divide": (0, "4\n1\n0\n1\n"),
    "invalid": (DEVICE, "4\n0\n0\n1\n"),
    "overflow-product": (0, "3\n1e200\n1e200\n1\n"),
    "overflow-input": (DEVICE, "1\n1e309\n"),
    "overflow-sum": (0, "1\n1.7976931348623157e308\n1e292\n1\n"),
    "choice-rejected": (0, "5\n0\n7\n0\n-1\n0\n0\n1\n"),
    "choice-kept": (0, "2\n5\n3\n0\nx"),
    "no-choice": (0, "abc"),
    "operand-missing": (0, "1\nabc\n"),
    "lone-sign": (0, "1\n-\n+\n1\n"),
    "answer-missing": (0, "1\n1\n1\n"),
    "answer-letters": (0, "1\n1\n1\n0\n1\n2\n3\nq"),
    "crlf-input": (0, "1\r\n2\r\n3\r\n0\r\n3\r\n4\r\n5\r\n1\r\n"),
    "ctrl-z": (DEVICE, "1\n2\n\x1a3\n1\n"),
    "nul": (0, "1\x002\x003\x001"),
    "render-halfway": (0, "1\n0.0625\n0\n0\n1\n1234567890123.125\n0\n1\n"),
    "render-large": (0, "3\n1.7976931348623157e308\n1\n0\n1\n1e15\n-1e12\n1\n"),
    "render-small": (0, "1\n-0.0004\n0\n0\n4\n4.9406564584124654e-324\n1\n1\n"),
    "double-rounding": (0, "1\n982e-8\n0\n1\n"),
    "field-255": (0, "1\n" + LONG_FIELD + "\n" + LONG_FRACTION + "\n1\n"),
    "integer-wraps": (0, "65537\n1\n2\n65536\n"),
    "output-fails": (FAILS, "1\n2\n3\n0\n4\n1\n0\n"),
    "output-fails-device": (FAILS | DEVICE, "1\n2\n3\n1\n"),
    "read-3-bytes": (dialogue_read(3), "2\n  7.25\n\t0.125\n0\n1\n1\n1\n1\n"),
    "block-output": (dialogue_read(6), "1\n1\n1\n0\n" * 60 + "1\n"),
    # More than one output block, long result lines, then a fault: a file
    # holds the whole blocks written before it.
    "fault-after-blocks": (0, "1\n1e300\n1e300\n0\n" * 250 + "4\n1\n0\n"),
    "fault-after-blocks-crlf": (CRLF | dialogue_read(5),
                                "1\n1e300\n1e300\n0\n" * 250 + "3\n1e300\n1e300\n"),
}


def bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


# Byte 8: bit 0 negative, bit 1 scale -400..400, bit 2 scale -5000..5000,
# bit 3 a decimal near a rounding point of the double.
def rendering(value):
    return struct.pack("<Q", bits(value))


def near(value, candidate, count, delta):
    return struct.pack("<QBBB", bits(value), 8, candidate,
                       (count - 15) + 5 * (delta + 2))


def decimal(digits, scale, negative=False):
    flags = 1 if negative else 0
    if -30 <= scale <= 30:
        return struct.pack("<QBB", digits, flags, scale + 30)
    if -400 <= scale <= 400:
        return struct.pack("<QBH", digits, flags | 2, scale + 400)
    return struct.pack("<QBH", digits, flags | 4, scale + 5000)


DIFFERENTIAL = {
    "zero": rendering(0.0),
    "minus-zero": rendering(-0.0),
    "sixteenth": rendering(0.0625),
    "five-sixteenths": rendering(-0.3125),
    "halfway-above-1e12": rendering(1234567890123.125),
    "below-1e12": rendering(999999999999.9995),
    "1e12": rendering(1e12),
    "below-1e15": rendering(999999999999999.9),
    "17-digits": rendering(12345678901234567.0),
    "1e23": rendering(1e23),
    "largest": rendering(1.7976931348623157e308),
    "smallest-normal": rendering(2.2250738585072014e-308),
    "largest-subnormal": struct.pack("<Q", 0x000FFFFFFFFFFFFF),
    "smallest-subnormal": struct.pack("<Q", 1),
    "half-thousandth": rendering(0.0005),
    "minus-rounds-to-zero": rendering(-0.0004),
    "0.9995": rendering(0.9995),
    "2^53": rendering(2.0 ** 53),
    "982e-8": decimal(982, -8),
    "1.0005": decimal(10005, -4),
    "2^53+1": decimal(9007199254740993, 0),
    "max-digits-max-scale": decimal(9999999999999999999, 27),
    "max-digits-min-scale": decimal(9999999999999999999, -27),
    "trailing-zeros": decimal(1000000000000000000, 26),
    "negative-zero": decimal(0, 5, negative=True),
    "largest-typed": decimal(17976931348623157, 292),
    "overflow": decimal(1, 309),
    "subnormal-halfway": decimal(24703282292062327, -340),
    "smallest-subnormal-typed": decimal(49406564584124654, -340),
    "long-double-edge": decimal(1, -4951),
    "long-double-overflow": decimal(12, 4931),
    "beyond-exact-powers": decimal(123456789, 28),
    "beyond-exact-powers-below": decimal(123456789, -30),
    "near-982e-8-middle": near(9.82e-6, 4, 19, 0),
    "near-0.1": near(0.1, 2, 17, 1),
    "near-1e23-middle": near(1e23, 5, 19, -1),
    "near-largest-middle": near(1.7976931348623157e308, 4, 19, 0),
    "near-2^53": near(2.0 ** 53, 4, 16, 0),
    "near-smallest-subnormal": near(5e-324, 4, 19, 1),
    "near-smallest-normal": near(2.2250738585072014e-308, 3, 18, -2),
}


def write(directory, name, payload):
    (directory / name).write_bytes(payload)


def main():
    for sub in ("reads", "dialogue", "differential"):
        shutil.rmtree(HERE / sub, ignore_errors=True)
        (HERE / sub).mkdir(parents=True)
    for name, (order, limit, text) in READS.items():
        write(HERE / "reads", name, bytes([order, limit]) + text.encode("latin-1"))
    for name, (flags, text) in DIALOGUE.items():
        write(HERE / "dialogue", name, bytes([flags]) + text.encode("latin-1"))
    for name, payload in DIFFERENTIAL.items():
        write(HERE / "differential", name, payload)


if __name__ == "__main__":
    main()
