"""Writes the sources of the fuzz seeds into a folder: table.fodp and notes.fodp (small
presentations for LibreOffice), seed-*.wpd (WordPerfect 5.1 documents made from the format) and
seed-*.rtf (RTF documents of the format's corners)."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "powerpoint"))
from write_presentation_sources import bullets, document, frame, page  # noqa: E402

TABLE = ('<draw:frame svg:width="16cm" svg:height="4cm" svg:x="2cm" svg:y="4cm"><table:table>'
         '<table:table-column table:number-columns-repeated="2"/>'
         + "".join(f'<table:table-row><table:table-cell><text:p>{a}</text:p></table:table-cell>'
                   f'<table:table-cell><text:p>{b}</text:p></table:table-cell></table:table-row>'
                   for a, b in (("Region", "Sales"), ("North", "12"), ("S\u00fcd", "7")))
         + '</table:table></draw:frame>')


def wordperfect(text):
    header = b"\xffWPC" + struct.pack("<IBBBBHH", 16, 1, 10, 0, 1, 0, 0)
    return header + text


def on(code):
    return b"\xc3" + bytes([code]) + b"\xc3"


def off(code):
    return b"\xc4" + bytes([code]) + b"\xc4"


WORDPERFECT = {
    # Bold, italic (8), underline (14) and small caps (9) on and off.
    "attributes": b"Plain " + on(12) + b"bold" + off(12) + b" " + on(8) + b"italic" + off(8)
    + b" " + on(14) + b"underlined" + off(14) + b" " + on(9) + b"small" + off(9) + b"\x0a",
    # Extended characters (0xC0 character, set, 0xC0): an e acute and a Greek alpha; a tab.
    "characters": b"caf\xc0\x29\x01\xc0 \x09 \xc0\x00\x08\xc0 done\x0a",
    # Soft returns (0x0D) inside a paragraph, a hard page break (0x0C) and a second page.
    "pages": b"one line\x0dwraps here\x0a\x0cSecond page words.\x0a",
    # A variable-length function (0xD4, subfunction 1: a page format group) before the text.
    "function": b"\xd4\x01" + struct.pack("<H", 6) + b"\x00\x00\x00\x00" + struct.pack("<H", 6)
    + b"\x01\xd4" + b"After the function.\x0a",
}

RTF = {
    "escapes": rb"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\froman\fcharset0 Times;}"
               rb"{\f1\fmodern\fcharset204 Mono;}}{\colortbl;\red255\green0\blue0;}"
               rb"\f0\fs24 caf\'e9 \{braces\} back\\slash\~space\_hyphen\-soft\par"
               rb"{\f1 \'cf\'f0\'e8\'e2\'e5\'f2}\par}",
    "unicode": rb"{\rtf1\uc1 \u8364?uro \uc2\u20320\'c4\'e3 \uc0\u9731 x\u-10179\u-8704 \par}",
    "binary": rb"{\rtf1 before{\*\blipuid 0123}{\pict\pngblip\bin6 }{}}{} after\par}",
    "groups": rb"{\rtf1{\info{\title T}{\author A}{\creatim\yr2024\mo3\dy15\hr10\min30}}"
              rb"{\field{\*\fldinst HYPERLINK x}{\fldrslt shown}}{\header top}{\footnote note}"
              rb"{{{{{{nested}}}}}}\trowd\cellx100\cellx200\intbl a\cell b\cell\row"
              rb"\pard after\page next\sect last\par}",
}


def main():
    out = Path(sys.argv[1])
    (out / "table.fodp").write_text(document([
        page("Table", frame("title", 1.5, 0.6, 25, 2.5, "<text:p>Sales by region</text:p>") + TABLE,
             "Read the table from the top."),
    ]), encoding="utf-8")
    (out / "notes.fodp").write_text(document([
        page("One", frame("title", 1.5, 0.6, 25, 2.5, "<text:p>First</text:p>")
             + frame("outline", 1.5, 3.6, 25, 9, bullets(["Top", ["Below", "Also below"], "Back"])),
             "Notes of the first slide."),
        page("Two", frame("title", 1.5, 0.6, 25, 2.5, "<text:p>Second</text:p>"), "More notes."),
    ]), encoding="utf-8")
    for name, text in WORDPERFECT.items():
        (out / f"seed-{name}.wpd").write_bytes(wordperfect(text))
    for name, text in RTF.items():
        (out / f"seed-{name}.rtf").write_bytes(text)


if __name__ == "__main__":
    main()
