#!/usr/bin/env python3
"""Builds the 8 x 8 code page 437 font table from the font8x8 header files.

Usage: tools/make_font_table.py FONT8X8_DIR > services/font8x8_cp437.cpp

FONT8X8_DIR holds the font8x8 headers (font8x8_basic.h, font8x8_ext_latin.h, font8x8_greek.h,
font8x8_box.h, font8x8_block.h, font8x8_misc.h, ...). In those files a glyph is eight row bytes,
top row first, with bit 0 as the leftmost pixel. The table written here keeps the row order but
puts the leftmost pixel in bit 7. Codes whose character has no font8x8 glyph get a blank glyph and
are listed on stderr.
"""

import argparse
import pathlib
import re
import sys

# Codes 0..31 and 127 are control codes to the cp437 codec; on the PC screen they are these symbols.
# Code 0 has no symbol and stays blank.
LOW_SYMBOLS = [
    None, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
HOUSE = 0x2302  # code 127

# Rows of font8x8_misc.h whose comment gives a name but no code point.
NAMED_GLYPHS = {
    "less than or equal": 0x2264,
    "greater than or equal": 0x2265,
}

RANGE_RE = re.compile(r"unicode points U\+([0-9A-Fa-f]{4,6})\s*-\s*U\+([0-9A-Fa-f]{4,6})")
ARRAY_RE = re.compile(r"\b(\w+)\s*\[\s*(\d+)\s*\]\s*\[\s*8\s*\]\s*=\s*\{")
ROW_RE = re.compile(
    r"^\s*\{\s*((?:0x[0-9A-Fa-f]{1,2}\s*,\s*){7}0x[0-9A-Fa-f]{1,2})\s*\}\s*,?\s*(?://(.*))?$")
LABEL_RE = re.compile(r"U\+([0-9A-Fa-f]{4,6})\b")
NAME_RE = re.compile(r"\(([^)]*)\)")


class FontError(Exception):
    pass


def code_point_of_row(index, base, comment):
    """The character a row draws: by position when the array covers a range, else by comment."""
    if base is not None:
        return base + index
    comment = comment or ""
    label = LABEL_RE.search(comment)
    if label:
        return int(label.group(1), 16)
    name = NAME_RE.search(comment)
    if name and name.group(1).strip() in NAMED_GLYPHS:
        return NAMED_GLYPHS[name.group(1).strip()]
    return None


def parse_header(path, glyphs):
    """Adds every glyph of one header file to glyphs (code point -> 8 bytes, bit 0 leftmost)."""
    pending_range = None
    array = None  # (name, declared size, base code point or None, row count so far)
    for line_number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path.name}:{line_number}"
        if array is None:
            found = RANGE_RE.search(line)
            if found:
                pending_range = (int(found.group(1), 16), int(found.group(2), 16))
            found = ARRAY_RE.search(line)
            if found:
                size = int(found.group(2))
                base = None
                if pending_range is not None:
                    first, last = pending_range
                    if last - first + 1 != size:
                        raise FontError(f"{where}: range U+{first:04X}-U+{last:04X} "
                                        f"does not match {size} glyphs")
                    base = first
                array = [found.group(1), size, base, 0]
                pending_range = None
            continue
        if line.strip().startswith("};"):
            if array[3] != array[1]:
                raise FontError(f"{where}: {array[0]} has {array[3]} rows, expected {array[1]}")
            array = None
            continue
        row = ROW_RE.match(line)
        if not row:
            if line.strip():
                raise FontError(f"{where}: unexpected line in {array[0]}: {line.strip()}")
            continue
        data = [int(value, 16) for value in row.group(1).split(",")]
        code_point = code_point_of_row(array[3], array[2], row.group(2))
        array[3] += 1
        if code_point is None:
            continue
        if code_point in glyphs and glyphs[code_point] != data:
            raise FontError(f"{where}: U+{code_point:04X} is defined twice with different bitmaps")
        glyphs[code_point] = data
    if array is not None:
        raise FontError(f"{path.name}: {array[0]} is not closed")


def load_font8x8(directory):
    glyphs = {}
    headers = sorted(pathlib.Path(directory).glob("*.h"))
    if not headers:
        raise FontError(f"no header files in {directory}")
    for path in headers:
        parse_header(path, glyphs)
    return glyphs


def cp437_code_point(code):
    if code < 32:
        return LOW_SYMBOLS[code]
    if code == 127:
        return HOUSE
    return ord(bytes([code]).decode("cp437"))


def mirror(byte):
    """Reverses the bit order of one row: bit 0 becomes bit 7."""
    result = 0
    for bit in range(8):
        if byte & (1 << bit):
            result |= 0x80 >> bit
    return result


def build_table(glyphs):
    """Returns the 256 glyphs with bit 7 leftmost, and the codes that had no font8x8 glyph."""
    table = []
    missing = []
    for code in range(256):
        code_point = cp437_code_point(code)
        if code_point is None:
            table.append([0] * 8)
        elif code_point in glyphs:
            table.append([mirror(byte) for byte in glyphs[code_point]])
        else:
            table.append([0] * 8)
            missing.append((code, code_point))
    for code in (0, 32, 255):
        if any(table[code]):
            raise FontError(f"code {code} is expected to be blank")
    if table[219] != [0xFF] * 8:
        raise FontError("code 219 (full block) is expected to be solid")
    return table, missing


def render_cpp(table):
    lines = [
        "// Generated by tools/make_font_table.py from the font8x8 bitmaps, which are public domain.",
        "",
        '#include "services/font.h"',
        "",
        "namespace skyvolta {",
        "",
        "const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8 = {{",
    ]
    for code, rows in enumerate(table):
        values = ", ".join(f"0x{byte:02X}" for byte in rows)
        note = f"{code} '{chr(code)}'" if 33 <= code <= 126 else f"{code}"
        lines.append(f"    {{{{{values}}}}},  // {note}")
    lines += [
        "}};",
        "",
        "}  // namespace skyvolta",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("font8x8_dir", help="directory holding the font8x8 header files")
    arguments = parser.parse_args()
    try:
        table, missing = build_table(load_font8x8(arguments.font8x8_dir))
    except (FontError, OSError) as error:
        print(f"make_font_table.py: {error}", file=sys.stderr)
        return 1
    for code, code_point in missing:
        print(f"no font8x8 glyph for code {code} (U+{code_point:04X}); left blank", file=sys.stderr)
    sys.stdout.write(render_cpp(table))
    return 0


if __name__ == "__main__":
    sys.exit(main())
