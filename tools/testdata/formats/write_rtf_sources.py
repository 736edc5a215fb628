"""Writes the sources of the RTF converter's fixtures into a folder: pictures.fodt (words around
two embedded pictures, one PNG and one JPEG, with the document's title, author and dates) and
tables.fodt (a table whose cells hold words aligned left, centred and right, bold and italic
words, a page break). The pictures are made by ImageMagick (/usr/bin/convert)."""
import base64
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from write_format_sources import NS  # noqa: E402

DRAW_NS = NS + """ xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""""

META = """<office:meta>
  <dc:title>{title}</dc:title>
  <meta:initial-creator>Ada Tester</meta:initial-creator>
  <dc:creator>Ada Tester</dc:creator>
  <meta:creation-date>2024-03-15T10:30:00</meta:creation-date>
  <dc:date>2024-04-02T08:15:00</dc:date>
 </office:meta>"""

STYLES = """<office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="L" style:family="paragraph"><style:paragraph-properties fo:text-align="start"/></style:style>
  <style:style style:name="C" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
  <style:style style:name="R" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/></style:style>
  <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
  <style:style style:name="Mono" style:family="text"><style:text-properties style:font-name="Liberation Mono" fo:font-family="'Liberation Mono'" fo:font-size="14pt"/></style:style>
 </office:automatic-styles>"""


def picture(folder, name, spec):
    path = folder / name
    subprocess.run(["/usr/bin/convert"] + spec + [str(path)], check=True)
    return base64.b64encode(path.read_bytes()).decode("ascii")


def frame(name, data, mime):
    return (f'<draw:frame draw:name="{name}" text:anchor-type="as-char" svg:width="1in" svg:height="1in">'
            f'<draw:image loext:mime-type="{mime}" xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0">'
            f'<office:binary-data>{data}</office:binary-data></draw:image></draw:frame>')


def document(title, body):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {DRAW_NS} office:version="1.2" '
            f'office:mimetype="application/vnd.oasis.opendocument.text">\n {META.format(title=title)}\n'
            f' {STYLES}\n <office:body><office:text>{body}</office:text></office:body>\n</office:document>\n')


def main(folder):
    folder = Path(folder)
    png = picture(folder, "noise.png", ["-size", "32x32", "-seed", "7", "plasma:red-blue"])
    jpeg = picture(folder, "gradient.jpg", ["-size", "24x24", "-seed", "3", "plasma:", "-quality", "60"])
    pictures = document("Orchard pictures", f"""
  <text:p>Before the picture: the <text:span text:style-name="B">orchard</text:span> in spring.</text:p>
  <text:p>{frame("Noise", png, "image/png")}</text:p>
  <text:p>Between the pictures stands this sentence.</text:p>
  <text:p>{frame("Gradient", jpeg, "image/jpeg")} After the second picture.</text:p>
  <text:p>The last words of the picture document.</text:p>""")
    (folder / "pictures.fodt").write_text(pictures, encoding="utf-8")
    rows = "".join(
        "<table:table-row>" + "".join(
            f'<table:table-cell><text:p text:style-name="{style}">{word}</text:p></table:table-cell>'
            for style, word in zip("LCR", words)) + "</table:table-row>"
        for words in (("left", "center", "right"), ("llll", "cccc", "rrrr"), ("apple", "pear", "plum")))
    tables = document("Orchard tables", f"""
  <text:p>Words before the table: <text:span text:style-name="B">boldword</text:span> and <text:span text:style-name="I">italicword</text:span> and <text:span text:style-name="Mono">monoword</text:span>.</text:p>
  <table:table table:name="Aligned"><table:table-column table:number-columns-repeated="3"/>{rows}</table:table>
  <text:p>text after the table.</text:p>
  <text:p text:style-name="Break">Second page words.</text:p>""")
    (folder / "tables.fodt").write_text(tables, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv[1])
