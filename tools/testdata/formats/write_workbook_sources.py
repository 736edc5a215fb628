"""Writes the sources of the workbook fixtures into a folder, as flat OpenDocument
spreadsheets that LibreOffice saves as Excel 97-2003 workbooks:
features.fods (four sheets, one of them hidden: dates, times and date-times in built-in and
own formats, booleans, an error, formulas giving numbers, texts, booleans and errors, a text
with bold and italic runs, texts in Greek, Cyrillic, Japanese and with a character outside
the Basic Multilingual Plane, a text of 9,000 characters and enough shared strings that
their table goes on in CONTINUE records, one of them split there and switching from one-byte
to two-byte characters, a cell far to the right, an empty row and a number
formatted as a percentage, a currency and with "m/s" in its format's text) and
features1904.fods (dates and times in the 1904 date system)."""
import sys
from pathlib import Path

NS = """xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""""

STYLES = """<office:automatic-styles>
  <number:date-style style:name="Nymd"><number:year number:style="long"/><number:text>-</number:text>
   <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
  <number:date-style style:name="Ndmy"><number:day/><number:text>.</number:text><number:month/>
   <number:text>.</number:text><number:year/></number:date-style>
  <number:date-style style:name="Nstamp"><number:year number:style="long"/><number:text>-</number:text>
   <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>
   <number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>
   <number:minutes number:style="long"/></number:date-style>
  <number:time-style style:name="Nhms"><number:hours number:style="long"/><number:text>:</number:text>
   <number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
  <number:percentage-style style:name="Npct"><number:number number:decimal-places="1" number:min-integer-digits="1"/>
   <number:text>%</number:text></number:percentage-style>
  <number:currency-style style:name="Ncur"><number:number number:decimal-places="2" number:min-integer-digits="1"/>
   <number:text> </number:text><number:currency-symbol>EUR</number:currency-symbol></number:currency-style>
  <number:number-style style:name="Nspeed"><number:number number:decimal-places="1" number:min-integer-digits="1"/>
   <number:text> m/s</number:text></number:number-style>
  <style:style style:name="ymd" style:family="table-cell" style:data-style-name="Nymd"/>
  <style:style style:name="dmy" style:family="table-cell" style:data-style-name="Ndmy"/>
  <style:style style:name="stamp" style:family="table-cell" style:data-style-name="Nstamp"/>
  <style:style style:name="hms" style:family="table-cell" style:data-style-name="Nhms"/>
  <style:style style:name="pct" style:family="table-cell" style:data-style-name="Npct"/>
  <style:style style:name="cur" style:family="table-cell" style:data-style-name="Ncur"/>
  <style:style style:name="speed" style:family="table-cell" style:data-style-name="Nspeed"/>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="hidden" style:family="table"><style:table-properties table:display="false"/></style:style>
 </office:automatic-styles>"""


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def cell(value):
    """A cell from a value: None (empty), a number, a text, or a tuple (kind, ...)."""
    if value is None:
        return "<table:table-cell/>"
    if isinstance(value, bool):
        return (f'<table:table-cell office:value-type="boolean" office:boolean-value="{str(value).lower()}">'
                f'<text:p>{str(value).upper()}</text:p></table:table-cell>')
    if isinstance(value, (int, float)):
        return (f'<table:table-cell office:value-type="float" office:value="{value!r}">'
                f'<text:p>{value}</text:p></table:table-cell>')
    if isinstance(value, str):
        return f'<table:table-cell office:value-type="string"><text:p>{esc(value)}</text:p></table:table-cell>'
    kind = value[0]
    if kind == "date":
        _, style, iso = value
        return (f'<table:table-cell table:style-name="{style}" office:value-type="date" '
                f'office:date-value="{iso}"><text:p>{iso}</text:p></table:table-cell>')
    if kind == "time":
        _, duration = value
        return (f'<table:table-cell table:style-name="hms" office:value-type="time" '
                f'office:time-value="{duration}"><text:p>{duration}</text:p></table:table-cell>')
    if kind == "styled":
        _, style, number = value
        return (f'<table:table-cell table:style-name="{style}" office:value-type="float" '
                f'office:value="{number!r}"><text:p>{number}</text:p></table:table-cell>')
    if kind == "formula":
        _, formula = value
        return f'<table:table-cell table:formula="of:={esc(formula)}"><text:p/></table:table-cell>'
    if kind == "rich":
        return ('<table:table-cell office:value-type="string"><text:p>plain '
                '<text:span text:style-name="B">bold</text:span> and '
                '<text:span text:style-name="I">italic</text:span> words</text:p></table:table-cell>')
    if kind == "far":
        _, text = value
        return (f'<table:table-cell table:number-columns-repeated="40"/>'
                f'<table:table-cell office:value-type="string"><text:p>{esc(text)}</text:p></table:table-cell>')
    raise ValueError(kind)


def sheet(name, rows, style=None):
    body = "".join("<table:table-row>" + "".join(cell(v) for v in row) + "</table:table-row>"
                   for row in rows)
    styled = f' table:style-name="{style}"' if style else ""
    return f'<table:table table:name="{esc(name)}"{styled}>{body}</table:table>'


def document(sheets, null_date=None):
    settings = ""
    if null_date:
        settings = (f'<table:calculation-settings><table:null-date table:date-value="{null_date}"/>'
                    f'</table:calculation-settings>')
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.2" '
            f'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n {STYLES}\n'
            f' <office:body><office:spreadsheet>{settings}{"".join(sheets)}</office:spreadsheet></office:body>\n'
            f'</office:document>\n')


def features():
    dates = sheet("Dates", [
        ["Kind", "Value"],
        ["iso date", ("date", "ymd", "2024-02-29")],
        ["day month year", ("date", "dmy", "1999-12-31")],
        ["early date", ("date", "ymd", "1900-03-01")],
        ["stamp", ("date", "stamp", "2023-07-14T18:45:00")],
        ["time", ("time", "PT13H05M09S")],
        ["late date", ("date", "ymd", "2099-12-31")],
        ["percentage", ("styled", "pct", 0.125)],
        ["currency", ("styled", "cur", 1234.5)],
        ["speed", ("styled", "speed", 12.5)],
    ])
    values = sheet("Values", [
        ["Boolean", True, False],
        ["Error", ("formula", "1/0")],
        ["Sum", ("formula", "SUM([.B4:.C4])"), None],
        ["Parts", 40, 2.5],
        ["Joined", ("formula", 'CONCATENATE("pear";"-";"tree")')],
        ["Empty text", ("formula", '""')],
        ["Compare", ("formula", "[.B4]>[.C4]")],
        ["Not found", ("formula", "NA()")],
        [],
        ["Rich", ("rich",)],
        ["Greek", "Γάλα και μέλι"],
        ["Cyrillic", "Яблоко"],
        ["Japanese", "りんごの木"],
        ["Outside", "Notes \U0001D11E end"],
        ["Far", ("far", "far right")],
        ["Integers", 7, -7, 1e15, 123456789012],
        ["Fractions", 0.1, -2.75, 1e-9, 3.14159265358979],
    ])
    # Enough shared strings for the table to go on in CONTINUE records: distinct words, a
    # string that starts in one-byte characters and holds Greek near the record's end so
    # that its continuation switches to two-byte characters, and a text of 9,000 characters.
    words = [[f"word{i:04d} " + "x" * (i % 23)] for i in range(900)]
    words.append(["start " + "a" * 300 + " Ωμέγα end"])
    words.append(["long " + "lorem ipsum " * 750])
    strings = sheet("Strings", words)
    hidden = sheet("Hidden sheet", [["hidden words", 5]], style="hidden")
    return document([dates, values, strings, hidden])


def features1904():
    return document([sheet("Mac dates", [
        ["first", ("date", "ymd", "1904-01-01")],
        ["later", ("date", "ymd", "2024-03-15")],
        ["stamp", ("date", "stamp", "2010-06-01T06:30:00")],
        ["number", 42],
    ])], null_date="1904-01-01")


def main():
    folder = Path(sys.argv[1])
    (folder / "features.fods").write_text(features(), encoding="utf-8")
    (folder / "features1904.fods").write_text(features1904(), encoding="utf-8")


main()
