#!/usr/bin/python3
"""Makes the site's monospace font: a subset of NanumGothicCoding (SIL OFL 1.1) that holds
ASCII, the Hangul syllables and compatibility jamo, and every other character of the given
texts, as WOFF2.

A terminal gives a character that is not East Asian wide one cell; where the font draws
such a character two cells wide (the ellipsis), its glyph is narrowed into one cell, so
that nothing overlaps the next character. The OFL reserves the font's name for the
original, so the subset is named Console Mono.

Usage: subset_font.py FONT.ttf OUT.woff2 TEXT_FILE...
"""
import sys
import unicodedata

from fontTools import subset
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

NAME = "Console Mono"
RANGES = [(0x20, 0x7E), (0xAC00, 0xD7A3), (0x3131, 0x318E)]


def narrow(font, codepoints):
    """Squeezes the glyphs of narrow characters that the font draws wider than a cell."""
    cmap = font.getBestCmap()
    cell = font["hmtx"][cmap[ord("0")]][0]
    glyphs = font.getGlyphSet()
    for code in codepoints:
        name = cmap.get(code)
        if name is None or unicodedata.east_asian_width(chr(code)) in ("W", "F"):
            continue
        advance, _ = font["hmtx"][name]
        if advance <= cell:
            continue
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(TransformPen(pen, (cell / advance, 0, 0, 1, 0, 0)))
        glyph = pen.glyph()
        glyph.recalcBounds(font["glyf"])
        font["glyf"][name] = glyph
        font["hmtx"][name] = (cell, glyph.xMin if glyph.numberOfContours else 0)


def rename(font):
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = NAME
        elif record.nameID == 6:
            record.string = NAME.replace(" ", "")
        elif record.nameID == 3:
            record.string = f"{NAME} Regular"


def main():
    source, output, *texts = sys.argv[1:]
    codepoints = {code for low, high in RANGES for code in range(low, high + 1)}
    for path in texts:
        with open(path, encoding="utf-8") as text:
            codepoints.update(ord(char) for char in text.read() if ord(char) > 0x7E)
    font = TTFont(source, recalcTimestamp=False)
    options = subset.Options()
    options.flavor = "woff2"
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 16, 17]
    options.name_languages = ["*"]
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(codepoints))
    subsetter.subset(font)
    narrow(font, codepoints)
    rename(font)
    font.flavor = "woff2"
    font.save(output, reorderTables=False)


if __name__ == "__main__":
    main()
