"""Writes the flat ODF text documents from which LibreOffice makes the Word fixtures:
features.fodt (headings, bold, italic, underline, lists, a table with merged cells, hyperlinks,
footnote, endnote, header and footer, a text box, a comment, document properties, accented
letters) and long.fodt (many plain paragraphs, for the benchmark)."""
import sys
from pathlib import Path

NS = """xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""""

META = """<office:meta>
  <dc:title>Feature tour</dc:title>
  <dc:subject>Word converter fixtures</dc:subject>
  <meta:initial-creator>Ada Tester</meta:initial-creator>
  <dc:creator>Ada Tester</dc:creator>
  <meta:keyword>alpha beta</meta:keyword>
  <dc:description>Made for the Word converter tests.</dc:description>
  <meta:user-defined meta:name="Company" meta:value-type="string">Talvoren Testing</meta:user-defined>
 </office:meta>"""

STYLES = """<office:styles>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph">
   <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style>
  <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph">
   <style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="U" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>
  <style:style style:name="Centered" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
  <text:list-style style:name="Bullets">
   <text:list-level-style-bullet text:level="1" text:bullet-char="*"><style:list-level-properties text:space-before="0.25in" text:min-label-width="0.25in"/></text:list-level-style-bullet>
   <text:list-level-style-bullet text:level="2" text:bullet-char="-"><style:list-level-properties text:space-before="0.5in" text:min-label-width="0.25in"/></text:list-level-style-bullet>
  </text:list-style>
  <style:page-layout style:name="PL"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in"/>
   <style:header-style/><style:footer-style/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="PL">
   <style:header><text:p>Running header text</text:p></style:header>
   <style:footer><text:p>Running footer text</text:p></style:footer>
  </style:master-page>
 </office:master-styles>"""

FEATURES = """<office:text>
  <text:h text:style-name="Heading_20_1" text:outline-level="1">Introduction heading</text:h>
  <text:p>Plain words, then <text:span text:style-name="B">bold words</text:span>, <text:span text:style-name="I">italic words</text:span> and <text:span text:style-name="U">underlined words</text:span>.</text:p>
  <text:p text:style-name="Centered">A centred paragraph with caf\u00e9, na\u00efve, 20 \u20ac and an em dash \u2014 here.</text:p>
  <text:h text:style-name="Heading_20_2" text:outline-level="2">Lists and links</text:h>
  <text:list text:style-name="Bullets">
   <text:list-item><text:p>First bullet item</text:p>
    <text:list><text:list-item><text:p>Nested bullet item</text:p></text:list-item></text:list>
   </text:list-item>
   <text:list-item><text:p>Second bullet item</text:p></text:list-item>
  </text:list>
  <text:p>Visit <text:a xlink:type="simple" xlink:href="https://example.org/page?a=1&amp;b=2">the example site</text:a> today.</text:p>
  <text:p>Do not follow <text:a xlink:type="simple" xlink:href="javascript:alert(1)">this script link</text:a> ever.</text:p>
  <text:p>A sentence with a footnote<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>The footnote body text.</text:p></text:note-body></text:note> and an endnote<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p>The endnote body text.</text:p></text:note-body></text:note> in it.</text:p>
  <text:p>A comment sits here<office:annotation><dc:creator>Ada Tester</dc:creator><text:p>The comment body text.</text:p></office:annotation> in the text.</text:p>
  <text:p><draw:frame draw:name="Box" text:anchor-type="paragraph" svg:width="3in" svg:height="1in"><draw:text-box><text:p>Words inside a text box.</text:p></draw:text-box></draw:frame>The paragraph that holds the box.</text:p>
  <table:table table:name="Grid">
   <table:table-column table:number-columns-repeated="3"/>
   <table:table-row>
    <table:table-cell><text:p>Alpha cell</text:p></table:table-cell>
    <table:table-cell><text:p>Beta cell</text:p></table:table-cell>
    <table:table-cell><text:p>Gamma cell</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:number-columns-spanned="2"><text:p>Merged wide cell</text:p></table:table-cell>
    <table:covered-table-cell/>
    <table:table-cell><text:p>Delta cell</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <text:p>The closing paragraph after the table.</text:p>
 </office:text>"""

ENDS_IN_TABLE = """<office:text>
  <text:p>A paragraph before the last table.</text:p>
  <table:table table:name="Tall">
   <table:table-column table:number-columns-repeated="2"/>
   <table:table-row>
    <table:table-cell table:number-rows-spanned="2"><text:p>Tall cell</text:p></table:table-cell>
    <table:table-cell><text:p>Upper right</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:covered-table-cell/>
    <table:table-cell><text:p>Lower right</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <text:p>Between the tables.</text:p>
  <table:table table:name="Last">
   <table:table-column table:number-columns-repeated="2"/>
   <table:table-row>
    <table:table-cell><text:p>Last left</text:p></table:table-cell>
    <table:table-cell><text:p>Last right</text:p></table:table-cell>
   </table:table-row>
  </table:table>
 </office:text>"""

WORDS = ("index search document converter paragraph table header footer letter number "
         "window folder message archive picture music video contact history favourite").split()


def long_body(paragraphs):
    out = []
    for i in range(paragraphs):
        words = " ".join(WORDS[(i * 7 + j) % len(WORDS)] for j in range(40))
        out.append(f"<text:p>Paragraph {i} {words}.</text:p>")
    return "<office:text>" + "\n".join(out) + "</office:text>"


def document(body, meta=META, styles=STYLES):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.2" '
            f'office:mimetype="application/vnd.oasis.opendocument.text">\n {meta}\n {styles}\n'
            f' <office:body>{body}</office:body>\n</office:document>\n')


def main():
    folder = Path(sys.argv[1])
    (folder / "features.fodt").write_text(document(FEATURES), encoding="utf-8")
    (folder / "encrypted.fodt").write_text(document("<office:text><text:p>Secret words.</text:p></office:text>"), encoding="utf-8")
    (folder / "endsintable.fodt").write_text(document(ENDS_IN_TABLE), encoding="utf-8")
    (folder / "long.fodt").write_text(document(long_body(1500)), encoding="utf-8")


main()
