#!/usr/bin/env python3
"""Builds the portal icon font: the glyphs that the portal's glyph table names, at the table's code
points, taken from the current release of the icon set's font, and the brand glyphs that only the
older release still draws from that one.

  make_icon_font.py TABLE_SOURCE CURRENT_TTF OLDER_TTF OUTPUT_TTF

TABLE_SOURCE is the C++ file holding the table ({TEXT("name"), 0xE151} entries); every code point of
it must end up in the output, or the build fails.
"""
import logging
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Both releases of the icon font end their glyph-name table with two padding bytes; fontTools reads
# the names right and reports the padding on every build ("2 extra bytes in post.stringData array").
logging.getLogger("fontTools.ttLib.tables._p_o_s_t").setLevel(logging.ERROR)

ENTRY = re.compile(r'\{TEXT\("([a-z0-9-]+)"\),\s*0x([0-9A-Fa-f]{4,6})\}')


def read_table(path):
    with open(path, encoding="utf-8") as source:
        entries = [(name, int(code, 16)) for name, code in ENTRY.findall(source.read())]
    if not entries:
        sys.exit(f"make_icon_font: no glyph table in {path}")
    return entries


def copy_glyph(target, source, code):
    """Copies the glyph drawn at code in source into target under a fresh name, mapped to code."""
    source_name = source.getBestCmap()[code]
    name = f"vornic_{code:04x}"
    glyph = source["glyf"][source_name]
    if glyph.isComposite():
        sys.exit(f"make_icon_font: glyph U+{code:04X} of the older font is composite")
    target["glyf"].glyphs[name] = glyph
    target["glyf"].glyphOrder.append(name)
    target.setGlyphOrder(target["glyf"].glyphOrder)
    target["hmtx"].metrics[name] = source["hmtx"].metrics[source_name]
    for table in target["cmap"].tables:
        if table.isUnicode():
            table.cmap[code] = name
    target["maxp"].numGlyphs = len(target.getGlyphOrder())


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    table_path, current_path, older_path, output_path = argv[1:]
    entries = read_table(table_path)
    current = TTFont(current_path)
    older = TTFont(older_path)
    if current["head"].unitsPerEm != older["head"].unitsPerEm:
        sys.exit("make_icon_font: the two fonts differ in their units per em")
    current_map = current.getBestCmap()
    older_map = older.getBestCmap()
    missing = []
    for name, code in entries:
        if code in current_map:
            continue
        if code in older_map:
            copy_glyph(current, older, code)
        else:
            missing.append(f"{name} U+{code:04X}")
    if missing:
        sys.exit("make_icon_font: neither font draws " + ", ".join(missing))

    options = subset.Options()
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[code for _, code in entries])
    subsetter.subset(current)
    drawn = current.getBestCmap()
    lost = [f"{name} U+{code:04X}" for name, code in entries if code not in drawn]
    if lost:
        sys.exit("make_icon_font: the subset lost " + ", ".join(lost))
    current.save(output_path)


if __name__ == "__main__":
    main(sys.argv)
