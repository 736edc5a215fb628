"""Writes the sources of the PDF, RTF, spreadsheet and WordPerfect fixtures into a folder:
report.fodt (three pages: headings, bold words, a table, Greek and Cyrillic text, a page in
two columns, document properties), long.fodt (many paragraphs, for the benchmark),
sheets.fods (two sheets: text, whole and fractional numbers, a date, Greek text, an empty
row) and report.wp (a WordPerfect 5.1 document, see write_wordperfect)."""
import struct
import sys
from pathlib import Path

NS = """xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""""

SHEET_STYLES = """<office:automatic-styles>
  <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text>
   <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 </office:automatic-styles>"""

META = """<office:meta>
  <dc:title>Quarterly orchard report</dc:title>
  <dc:subject>Converter fixtures</dc:subject>
  <meta:initial-creator>Ada Tester</meta:initial-creator>
  <dc:creator>Ada Tester</dc:creator>
  <meta:keyword>apples pears</meta:keyword>
 </office:meta>"""

STYLES = """<office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
  <style:style style:name="Big" style:family="paragraph"><style:text-properties fo:font-size="18pt" fo:font-weight="bold"/></style:style>
  <style:style style:name="Cols" style:family="section"><style:section-properties>
   <style:columns fo:column-count="2" fo:column-gap="0.5in"/></style:section-properties></style:style>
 </office:automatic-styles>"""

FILLER = ("The orchard keeper walks the rows every morning and writes down what the trees "
          "need before the frost comes back to the valley. ")

REPORT = f"""<office:text>
  <text:p text:style-name="Big">Orchard report heading</text:p>
  <text:p>First page words: the <text:span text:style-name="B">harvest</text:span> was larger than planned.</text:p>
  <text:p>Greek: καλημέρα κόσμε. Cyrillic: здравствуй мир.</text:p>
  <table:table table:name="Yield">
   <table:table-column table:number-columns-repeated="3"/>
   <table:table-row>
    <table:table-cell><text:p>Variety</text:p></table:table-cell>
    <table:table-cell><text:p>Trees</text:p></table:table-cell>
    <table:table-cell><text:p>Crates</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell><text:p>Braeburn</text:p></table:table-cell>
    <table:table-cell><text:p>120</text:p></table:table-cell>
    <table:table-cell><text:p>340</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <text:p text:style-name="Break">Second page words: pruning notes follow.</text:p>
  <text:section text:name="Two" text:style-name="Cols">
   <text:p>Leftcolumn {FILLER * 6}Leftcolumnend</text:p>
   <text:p>Rightcolumn {FILLER * 6}Rightcolumnend</text:p>
  </text:section>
  <text:p text:style-name="Break">Third page words: the closing summary.</text:p>
 </office:text>"""

WORDS = ("index search document converter paragraph table header footer letter number "
         "window folder message archive picture music video contact history favourite").split()


def long_body(paragraphs):
    out = []
    for i in range(paragraphs):
        words = " ".join(WORDS[(i * 7 + j) % len(WORDS)] for j in range(40))
        out.append(f"<text:p>Paragraph {i} {words}.</text:p>")
    return "<office:text>" + "\n".join(out) + "</office:text>"


def text_document(body):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.2" '
            f'office:mimetype="application/vnd.oasis.opendocument.text">\n {META}\n {STYLES}\n'
            f' <office:body>{body}</office:body>\n</office:document>\n')


def cell(value):
    if isinstance(value, str) and value.startswith("date:"):
        day = value[5:]
        return (f'<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="{day}">'
                f'<text:p>{day}</text:p></table:table-cell>')
    if isinstance(value, (int, float)):
        return (f'<table:table-cell office:value-type="float" office:value="{value!r}">'
                f'<text:p>{value}</text:p></table:table-cell>')
    if value is None:
        return "<table:table-cell/>"
    return f'<table:table-cell office:value-type="string"><text:p>{value}</text:p></table:table-cell>'


def sheet(name, rows):
    body = "".join("<table:table-row>" + "".join(cell(v) for v in row) + "</table:table-row>"
                   for row in rows)
    return f'<table:table table:name="{name}">{body}</table:table>'


def sheets_document():
    first = sheet("Harvest", [
        ["Variety", "Trees", "Weight"],
        ["Braeburn", 120, 3.14159265358979],
        [None, None, None],
        ["Γάλα", 7, 0.5, "date:2024-03-15"],
        ["Gala", None, 2.25e-7],
    ])
    second = sheet("Costs", [["Ladders", 1999], ["Seedlings", 42.75]])
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.2" '
            f'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n'
            f' {SHEET_STYLES}\n <office:body><office:spreadsheet>{first}{second}</office:spreadsheet></office:body>\n'
            f'</office:document>\n')


def write_wordperfect(path):
    """No program here writes WordPerfect, so the document is made from the 5.1 format: the
    16-byte file header (0xFF "WPC", the offset of the text, product 1, file type 10, version
    0.1, no encryption) and the text: printable characters, 0x0A hard returns, bold on and off
    as the fixed-length functions 0xC3 12 0xC3 and 0xC4 12 0xC4, and a hard page break 0x0C."""
    def bold(words):
        return b"\xc3\x0c\xc3" + words + b"\xc4\x0c\xc4"
    text = (b"Perfectly written heading\x0a"
            b"The first paragraph names the " + bold(b"lighthouse") + b" keeper.\x0a"
            b"A second paragraph mentions quokka sightings.\x0a\x0c"
            b"Page two holds the closing words.\x0a")
    header = b"\xffWPC" + struct.pack("<IBBBBHH", 16, 1, 10, 0, 1, 0, 0)
    path.write_bytes(header + text)


def main():
    folder = Path(sys.argv[1])
    (folder / "report.fodt").write_text(text_document(REPORT), encoding="utf-8")
    (folder / "long.fodt").write_text(text_document(long_body(1500)), encoding="utf-8")
    (folder / "sheets.fods").write_text(sheets_document(), encoding="utf-8")
    write_wordperfect(folder / "report.wp")


main()
