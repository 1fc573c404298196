#!/usr/bin/env python3
"""Writes the initial Blowfish tables: the fractional hexadecimal digits of pi,
18 words for the P-array and 4 x 256 words for the S-boxes, as a row file.

    tools/encryption/makeblowfishtables.py > src/utilities/encryption/blowfishtables.def
"""
import sys

WORDS = 18 + 4 * 256
DIGITS = WORDS * 8


def pi_fraction_hex(digits):
    # Machin's formula in fixed point: pi = 16 atan(1/5) - 4 atan(1/239).
    bits = 4 * digits + 64
    one = 1 << bits

    def atan_inv(x):
        total, term, x2, n, sign = 0, one // x, x * x, 1, 1
        while term:
            total += sign * (term // n)
            term //= x2
            n += 2
            sign = -sign
        return total

    fraction = 16 * atan_inv(5) - 4 * atan_inv(239) - 3 * one
    out = []
    for _ in range(digits):
        fraction *= 16
        digit = fraction >> bits
        out.append("%X" % digit)
        fraction -= digit << bits
    return "".join(out)


def main():
    digits = pi_fraction_hex(DIGITS)
    words = ["0x" + digits[i * 8:(i + 1) * 8] for i in range(WORDS)]
    print("// The initial Blowfish tables: the fractional hexadecimal digits of pi,")
    print("// eight words a row; the P-array's 18 words first, then the four S-boxes.")
    print("// Made by tools/encryption/makeblowfishtables.py; do not edit.")
    for i in range(0, WORDS, 8):
        print("QD_BLOWFISH_ROW(" + ", ".join(words[i:i + 8]) + ")")


if __name__ == "__main__":
    sys.exit(main())
