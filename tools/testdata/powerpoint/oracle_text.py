"""Prints the text that LibreOffice reads back from a presentation it converted to flat ODF
(soffice --convert-to fodp): per slide, the paragraphs of its frames, then of its notes, one a
line, with "== slide N" and "-- notes" markers."""
import sys
import xml.etree.ElementTree as ET

T = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
D = "{urn:oasis:names:tc:opendocument:xmlns:drawing:1.0}"
P = "{urn:oasis:names:tc:opendocument:xmlns:presentation:1.0}"


def paragraphs(node):
    for p in node.iter(T + "p"):
        text = "".join(p.itertext()).strip()
        if text:
            yield text


def main():
    root = ET.parse(sys.argv[1]).getroot()
    for n, slide in enumerate(root.iter(D + "page"), 1):
        print(f"== slide {n}")
        for child in slide:
            if child.tag != P + "notes":
                for text in paragraphs(child):
                    print(text)
        for note in slide.iter(P + "notes"):
            print("-- notes")
            for frame in note:
                if frame.tag != D + "page-thumbnail":
                    for text in paragraphs(frame):
                        print(text)


if __name__ == "__main__":
    main()
