#!/usr/bin/env python3
"""Writes a deterministic batch session for the benchmark.

  make_session.py session N      input for shisoku: N cycles, last answer 1
  make_session.py awk-data N     the same calculations, one "op x y" a line
  make_session.py awk-script     the mawk program that runs awk-data

The same N and seed always give the same bytes. Operands are of the kinds
people type: small integers, decimals of up to 15 digits, exponents, minus
signs. Magnitudes stay far below the double range and a divisor is never
zero, so no cycle ends the run early.
"""

import random
import sys

SEED = 20240601

# Result formats as the program writes them (Shift-JIS, as octal escapes
# that every awk reads), for mawk's printf.
RESULT_TAIL = "".join(f"\\{b:03o}" for b in "の答えは".encode("shift_jis")) + \
    "%.3f" + "".join(f"\\{b:03o}" for b in "です".encode("shift_jis")) + "\\n"
OPERATOR = {1: "+", 2: "-", 3: "*", 4: "/"}


def small_integer(rng):
    return str(rng.randint(0, 999))


def decimal(rng):
    # Up to 15 significant digits, the point anywhere among them.
    count = rng.randint(2, 15)
    digits = str(rng.randint(1, 9)) + "".join(
        rng.choice("0123456789") for _ in range(count - 1))
    point = rng.randint(1, count - 1)
    if rng.random() < 0.2:  # a leading "0." as in 0.0042
        return "0." + "0" * rng.randint(0, 3) + digits
    return digits[:point] + "." + digits[point:]


def with_exponent(rng):
    mantissa = str(rng.randint(1, 99))
    if rng.random() < 0.6:
        mantissa = mantissa[0] + "." + (mantissa[1:] or "5")
    marker = rng.choice("eE")
    exponent = rng.randint(-12, 12)
    sign = "-" if exponent < 0 else rng.choice(["", "", "+"])
    return f"{mantissa}{marker}{sign}{abs(exponent)}"


def operand(rng, nonzero=False):
    while True:
        kind = rng.random()
        if kind < 0.35:
            text = small_integer(rng)
        elif kind < 0.8:
            text = decimal(rng)
        else:
            text = with_exponent(rng)
        if nonzero and float(text) == 0.0:
            continue
        if rng.random() < 0.25:
            text = "-" + text
        return text


def cycles(n):
    """(choice, x, y) for each cycle; x and y are None for a rejected one."""
    rng = random.Random(SEED)
    for _ in range(n):
        if rng.random() < 0.05:
            yield (rng.choice([0, 5, 7, 9, -1, -3, 12]), None, None)
            continue
        choice = rng.randint(1, 4)
        yield (choice, operand(rng), operand(rng, nonzero=choice == 4))


def write_session(n, out):
    layout = random.Random(SEED + 1)
    for index, (choice, x, y) in enumerate(cycles(n)):
        answer = "1" if index == n - 1 else "0"
        answers = [str(choice)]
        if x is not None:
            answers += [x, y]
        answers.append(answer)
        if layout.random() < 0.5:
            out.write(" ".join(answers) + "\n")  # all of a cycle on one line
        else:
            out.write("\n".join(answers) + "\n")


def write_awk_data(n, out):
    for choice, x, y in cycles(n):
        if x is not None:
            out.write(f"{choice} {x} {y}\n")


def write_awk_script(out):
    out.write("# One result line per calculation, as the program prints it.\n")
    out.write("{\n")
    for choice, op in OPERATOR.items():
        keyword = "if" if choice == 1 else "else if"
        expression = f"$2 {op} $3"
        out.write(f'  {keyword} ($1 == {choice}) printf "%.3f{op}%.3f'
                  f'{RESULT_TAIL}", $2, $3, {expression}\n')
    out.write("}\n")


def main(argv):
    out = sys.stdout
    if len(argv) == 3 and argv[1] == "session":
        write_session(int(argv[2]), out)
    elif len(argv) == 3 and argv[1] == "awk-data":
        write_awk_data(int(argv[2]), out)
    elif len(argv) == 2 and argv[1] == "awk-script":
        write_awk_script(out)
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
