"""Writes flat ODF documents (text, spreadsheet, presentation) with document properties."""
import sys
from pathlib import Path

META = """
 <office:meta>
  <dc:title>Quarterly report</dc:title>
  <dc:subject>Indexing fixtures</dc:subject>
  <meta:initial-creator>Ada Tester</meta:initial-creator>
  <dc:creator>Ada Tester</dc:creator>
  <meta:keyword>alpha beta</meta:keyword>
  <dc:description>Made for the property-set reader tests.</dc:description>
  <meta:user-defined meta:name="Project" meta:value-type="string">Lexicon</meta:user-defined>
  <meta:user-defined meta:name="Reviewed" meta:value-type="boolean">true</meta:user-defined>
  <meta:user-defined meta:name="Pages" meta:value-type="float">42</meta:user-defined>
 </office:meta>
"""

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype="{mime}">"""

BODIES = {
    "fodt": ("application/vnd.oasis.opendocument.text",
             "<office:text><text:p>Hello from the fixture document.</text:p></office:text>"),
    "fods": ("application/vnd.oasis.opendocument.spreadsheet",
             "<office:spreadsheet><table:table table:name=\"Sheet1\"><table:table-row>"
             "<table:table-cell office:value-type=\"string\"><text:p>cell text</text:p>"
             "</table:table-cell></table:table-row></table:table></office:spreadsheet>"),
    "fodp": ("application/vnd.oasis.opendocument.presentation",
             "<office:presentation><draw:page draw:name=\"page1\"><draw:frame><draw:text-box>"
             "<text:p>slide text</text:p></draw:text-box></draw:frame></draw:page>"
             "</office:presentation>"),
}

def main():
    folder = Path(sys.argv[1])
    for extension, (mime, body) in BODIES.items():
        text = HEAD.format(mime=mime) + META + "<office:body>" + body + "</office:body></office:document>\n"
        (folder / f"properties.{extension}").write_text(text, encoding="utf-8")

main()
