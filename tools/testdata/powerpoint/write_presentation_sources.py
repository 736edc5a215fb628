"""Writes the flat ODF presentations from which LibreOffice makes the PowerPoint fixtures:
slides.fodp (a title slide and three more with titles, bulleted and nested lists, bold, italic
and underlined words, accented letters, a text box, speaker notes, and footer, date and slide
number fields shown on the slides; document properties) and long.fodp (many slides, for the
benchmark)."""
import sys
from pathlib import Path

NS = """xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""""

META = """<office:meta>
  <dc:title>Quarterly review</dc:title>
  <meta:initial-creator>Ada Tester</meta:initial-creator>
  <dc:creator>Ada Tester</dc:creator>
  <dc:subject>PowerPoint converter fixtures</dc:subject>
 </office:meta>"""

STYLES = """<office:styles>
  <style:style style:name="standard" style:family="graphic"/>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page">
   <style:drawing-page-properties presentation:display-footer="true" presentation:display-page-number="true" presentation:display-date-time="true"/>
  </style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="T3" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>
  <text:list-style style:name="L1">
   <text:list-level-style-bullet text:level="1" text:bullet-char="\u25cf"><style:list-level-properties text:space-before="0.6cm" text:min-label-width="0.6cm"/></text:list-level-style-bullet>
   <text:list-level-style-bullet text:level="2" text:bullet-char="\u2013"><style:list-level-properties text:space-before="1.6cm" text:min-label-width="0.6cm"/></text:list-level-style-bullet>
  </text:list-style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1">
   <draw:frame presentation:style-name="" presentation:class="title" svg:width="25cm" svg:height="2.5cm" svg:x="1.5cm" svg:y="0.6cm" presentation:placeholder="true"><draw:text-box/></draw:frame>
   <draw:frame presentation:class="outline" svg:width="25cm" svg:height="9cm" svg:x="1.5cm" svg:y="3.6cm" presentation:placeholder="true"><draw:text-box/></draw:frame>
   <draw:frame presentation:class="date-time" svg:width="6cm" svg:height="1cm" svg:x="1.5cm" svg:y="14.3cm"><draw:text-box><text:p><presentation:date-time/></text:p></draw:text-box></draw:frame>
   <draw:frame presentation:class="footer" svg:width="9cm" svg:height="1cm" svg:x="9.5cm" svg:y="14.3cm"><draw:text-box><text:p><presentation:footer/></text:p></draw:text-box></draw:frame>
   <draw:frame presentation:class="page-number" svg:width="6cm" svg:height="1cm" svg:x="20.5cm" svg:y="14.3cm"><draw:text-box><text:p><text:page-number>&lt;number&gt;</text:page-number></text:p></draw:text-box></draw:frame>
   <presentation:notes>
    <draw:page-thumbnail presentation:class="page" svg:width="14cm" svg:height="8cm" svg:x="3.5cm" svg:y="2cm"/>
    <draw:frame presentation:class="notes" svg:width="17cm" svg:height="10cm" svg:x="2cm" svg:y="12cm" presentation:placeholder="true"><draw:text-box/></draw:frame>
   </presentation:notes>
  </style:master-page>
 </office:master-styles>"""


def frame(cls, x, y, w, h, body):
    return (f'<draw:frame presentation:class="{cls}" svg:width="{w}cm" svg:height="{h}cm" '
            f'svg:x="{x}cm" svg:y="{y}cm"><draw:text-box>{body}</draw:text-box></draw:frame>')


def notes(text):
    return ('<presentation:notes><draw:page-thumbnail presentation:class="page" svg:width="14cm" '
            'svg:height="8cm" svg:x="3.5cm" svg:y="2cm"/>'
            + frame("notes", 2, 12, 17, 10, f"<text:p>{text}</text:p>") + '</presentation:notes>')


def bullets(items):
    out = '<text:list text:style-name="L1">'
    for item in items:
        if isinstance(item, list):
            out += '<text:list-item><text:list>' + ''.join(
                f'<text:list-item><text:p>{sub}</text:p></text:list-item>' for sub in item) + \
                '</text:list></text:list-item>'
        else:
            out += f'<text:list-item><text:p>{item}</text:p></text:list-item>'
    return out + '</text:list>'


def page(name, body, note=None):
    return (f'<draw:page draw:name="{name}" draw:style-name="dp1" draw:master-page-name="Default" '
            f'presentation:use-footer-name="ftr1" presentation:use-date-time-name="dtd1">'
            f'{body}{notes(note) if note else ""}</draw:page>')


DECLS = ('<presentation:footer-decl presentation:name="ftr1">Talvoren Testing confidential'
         '</presentation:footer-decl>'
         '<presentation:date-time-decl presentation:name="dtd1" presentation:source="fixed">'
         '31 March 2004</presentation:date-time-decl>')

SLIDES = [
    page("Title",
         frame("title", 1.5, 0.6, 25, 2.5, "<text:p>Quarterly review</text:p>")
         + frame("subtitle", 1.5, 4, 25, 3, "<text:p>First quarter of the year</text:p>"),
         "Welcome everyone and thank the hosts."),
    page("Results",
         frame("title", 1.5, 0.6, 25, 2.5, "<text:p>Results so far</text:p>")
         + frame("outline", 1.5, 3.6, 25, 9, bullets([
             'Sales grew in <text:span text:style-name="T1">every</text:span> region',
             ['Caf\u00e9 line up 20 \u20ac per unit', 'Tea line <text:span text:style-name="T2">steady</text:span>'],
             'Costs <text:span text:style-name="T3">fell</text:span> by a tenth'])),
         "Mention the na\u00efve forecast from last year."),
    page("Plans",
         frame("title", 1.5, 0.6, 25, 2.5, "<text:p>Plans ahead</text:p>")
         + frame("outline", 1.5, 3.6, 12, 9, bullets(["Open two shops", "Hire staff"]))
         + '<draw:frame svg:width="10cm" svg:height="2cm" svg:x="15cm" svg:y="6cm">'
           '<draw:text-box><text:p>A free text box beside the list</text:p></draw:text-box></draw:frame>'),
    page("End",
         frame("title", 1.5, 0.6, 25, 2.5, "<text:p>Questions</text:p>"),
         "Leave ten minutes for questions."),
]


def document(slides):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.3" '
            f'office:mimetype="application/vnd.oasis.opendocument.presentation">\n {META}\n {STYLES}\n'
            f' <office:body><office:presentation>{DECLS}{"".join(slides)}</office:presentation>'
            '</office:body>\n</office:document>\n')


def main():
    out = Path(sys.argv[1])
    (out / "slides.fodp").write_text(document(SLIDES), encoding="utf-8")
    long_slides = [
        page(f"Slide {n}",
             frame("title", 1.5, 0.6, 25, 2.5, f"<text:p>Topic number {n}</text:p>")
             + frame("outline", 1.5, 3.6, 25, 9, bullets(
                 [f"Point {n}.{k}: the figures of this part of the year are in line" for k in range(1, 7)])),
             f"Notes for slide {n}: speak slowly.")
        for n in range(1, 201)]
    (out / "long.fodp").write_text(document(long_slides), encoding="utf-8")


if __name__ == "__main__":
    main()
