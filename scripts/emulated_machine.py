#!/usr/bin/python3
"""Plays the emulated ZX81 at the far end of a serial device, for the screenshots.

It prints a short printout (a listing and a curve, as the ZX81 would print them) and then
saves a small BASIC program, "HELLO". Halfway through the save it stops, creates the file
PAUSED and waits until the file GO exists, so that a picture can be taken of the main
window during a transfer; it creates DONE when the save is complete.

Usage: emulated_machine.py DEVICE STATE_DIR
DEVICE is the emulated machine's end of the link (a pseudo-terminal made by socat).
"""

import math
import os
import subprocess
import sys
import termios
import time
import tty

SAVE, PRINTER = 32, 27
PRINTER_HEADER = bytes([49, 27, 76, 0, 1])  # ESC "1", ESC "L" 0 1: 256 columns of dots
COLUMNS = 256
IMAGE_START = 16393  # the memory a SAVE sends begins with the system variables
PROGRAM_START = 16509


def zx81_text(text):
    """ZX81 character codes of upper-case letters, digits, space and a few signs."""
    table = {" ": 0, '"': 11, "$": 13, ":": 14, "?": 15, "(": 16, ")": 17, ">": 18,
             "<": 19, "=": 20, "+": 21, "-": 22, "*": 23, "/": 24, ";": 25, ",": 26, ".": 27}
    codes = []
    for c in text:
        if c.isdigit():
            codes.append(28 + int(c))
        elif "A" <= c <= "Z":
            codes.append(38 + ord(c) - ord("A"))
        else:
            codes.append(table[c])
    return codes


def cassette_name(text):
    codes = zx81_text(text)
    codes[-1] |= 128  # the last character of a cassette name carries bit 7
    return bytes(codes)


def word(value):
    return [value & 255, value >> 8]


def basic_line(number, body):
    body = body + [118]  # NEWLINE
    return [number >> 8, number & 255] + word(len(body)) + body


def program_image():
    """The memory from the system variables up to E_LINE of a ZX81 holding
    10 PRINT "HELLO" / 20 GOTO 10, as a SAVE sends it."""
    PRINT, GOTO, QUOTE, NUMBER = 245, 236, 11, 126
    program = (basic_line(10, [PRINT, QUOTE] + zx81_text("HELLO") + [QUOTE])
               + basic_line(20, [GOTO] + zx81_text("10") + [NUMBER, 0x84, 0x20, 0, 0, 0]))
    d_file = PROGRAM_START + len(program)
    display = [118] * 25  # a collapsed display: 24 empty lines
    variables = d_file + len(display)
    e_line = variables + 1  # the variables hold only their end marker
    sysvars = ([0] + word(10) + word(d_file) + word(d_file + 1) + word(variables) + word(0)
               + word(e_line) + word(e_line + 1) + word(0) + word(e_line + 5) + word(e_line + 5)
               + [0] + word(16477) + [0, 2] + word(0) + word(0xFFFF) + [0, 55] + word(d_file)
               + word(0) + [0] + word(0) + word(3213) + word(0) + word(0xFFFF) + word(0)
               + [188] + word(0x1821) + [0x40] + [0] * 32 + [118] + [0] * 30 + [0, 0])
    assert IMAGE_START + len(sysvars) == PROGRAM_START
    image = bytes(sysvars + program + display + [128])
    assert IMAGE_START + len(image) == e_line
    return image


def rendered_rows(lines, height):
    """Text set in DejaVu Sans Mono by ImageMagick: rows of 256 dots, True where black."""
    command = ["convert", "-size", f"{COLUMNS}x{height}", "xc:white", "-font",
               "DejaVu-Sans-Mono", "-pointsize", "11", "-fill", "black"]
    for i, line in enumerate(lines):
        command += ["-annotate", f"+4+{12 + 16 * i}", line]
    command += ["-threshold", "60%", "-depth", "8", "gray:-"]
    pixels = subprocess.run(command, check=True, capture_output=True).stdout
    return [[pixels[r * COLUMNS + c] < 128 for c in range(COLUMNS)] for r in range(height)]


def curve_rows(height):
    rows = [[False] * COLUMNS for _ in range(height)]
    for c in range(COLUMNS):
        rows[height // 2][c] = c % 4 == 0  # the axis, dotted
        r = round(height / 2 - (height / 2 - 2) * math.sin(c * 2 * math.pi / 128))
        rows[max(0, min(height - 1, r))][c] = True
    return rows


def printer_lines(rows):
    """Bands of 8 dot rows as printer lines: one byte a column, the top dot in bit 7."""
    rows = rows + [[False] * COLUMNS] * (-len(rows) % 8)
    for top in range(0, len(rows), 8):
        band = rows[top:top + 8]
        columns = bytes(sum(128 >> r for r in range(8) if band[r][c]) for c in range(COLUMNS))
        yield bytes([PRINTER]) + PRINTER_HEADER + columns


def open_link(device):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[4] = attributes[5] = termios.B9600
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    return fd


def send(fd, data):
    # At about the line's own pace: 960 bytes a second at 9600 baud.
    for start in range(0, len(data), 96):
        os.write(fd, data[start:start + 96])
        time.sleep(0.1)


def wait_for(path):
    while not os.path.exists(path):
        time.sleep(0.05)


def main():
    device, state = sys.argv[1:3]
    fd = open_link(device)
    printout = (rendered_rows(["TOLVANE PRINTER OUTPUT", "10 PRINT \"HELLO\"", "20 GOTO 10"], 48)
                + [[False] * COLUMNS] * 8 + curve_rows(48))
    for line in printer_lines(printout):
        send(fd, line)
        time.sleep(0.2)
    time.sleep(1)

    saved = bytes([SAVE]) + cassette_name("HELLO") + program_image()
    half = len(saved) // 2
    send(fd, saved[:half])
    open(os.path.join(state, "PAUSED"), "w").close()
    wait_for(os.path.join(state, "GO"))
    send(fd, saved[half:])
    time.sleep(1)
    open(os.path.join(state, "DONE"), "w").close()
    os.close(fd)


if __name__ == "__main__":
    main()
