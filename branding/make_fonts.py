"""Turns the WOFF subsets of the Commissioner family into one TrueType file per weight.

Usage: make_fonts.py <folder of commissioner-*.woff> <output folder>
Needs fontTools (Debian: python3-fonttools). Each weight's subsets (Latin first, so its glyphs win
where subsets overlap) are merged into "Commissioner-<Style>.ttf". The family is named
"Commissioner" with the style as its typographic subfamily, so every weight is found under the one
family name; the weight class stays the one each file declares.
"""
import os
import sys
import tempfile

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

STYLES = {100: "Thin", 200: "ExtraLight", 300: "Light", 400: "Regular", 500: "Medium",
          600: "SemiBold", 700: "Bold", 800: "ExtraBold", 900: "Black"}
SUBSETS = ["latin", "latin-ext", "greek", "cyrillic", "cyrillic-ext", "vietnamese"]
FAMILY = "Commissioner"


def subset_files(source, weight):
    found = []
    for subset in SUBSETS:
        path = os.path.join(source, f"commissioner-{subset}-{weight}-normal.woff")
        if os.path.isfile(path):
            found.append(path)
    if not found or not found[0].endswith(f"-latin-{weight}-normal.woff"):
        sys.exit(f"make_fonts: no Latin subset of weight {weight} in {source}")
    return found


def to_ttf(woff, folder):
    font = TTFont(woff)
    font.flavor = None
    out = os.path.join(folder, os.path.basename(woff)[:-len(".woff")] + ".ttf")
    font.save(out)
    return out


def set_names(font, style):
    name = font["name"]
    full = FAMILY if style == "Regular" else f"{FAMILY} {style}"
    name.names = [n for n in name.names if n.nameID not in (16, 17)]
    for platform_id, encoding_id, language_id in ((3, 1, 0x409), (1, 0, 0)):
        if style != "Regular":
            name.setName(FAMILY, 16, platform_id, encoding_id, language_id)
            name.setName(style, 17, platform_id, encoding_id, language_id)
        name.setName(full, 4, platform_id, encoding_id, language_id)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for weight, style in STYLES.items():
            ttfs = [to_ttf(f, scratch) for f in subset_files(source, weight)]
            merged = Merger().merge(ttfs)
            set_names(merged, style)
            target = os.path.join(output, f"{FAMILY}-{style}.ttf")
            merged.save(target + ".tmp")
            os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()
