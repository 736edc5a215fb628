"""Writes the built-in style sheet of the XHTML output, as its description gives it, to the
file named on the command line (the conversion library's test compares its copy byte for
byte): four sections with a banner each, CR LF line ends, an empty line after every rule."""
import sys

lines = []


def banner(title):
    lines.extend(["/" + "*" * 27, " " * 8 + title, "*" * 27 + "/"])


def rule(selectors, declarations):
    lines.extend(selectors)
    lines.append("{")
    lines.extend("  " + d for d in declarations)
    lines.extend(["}", ""])


banner("Alignment")
for selector, declaration in [(".aL ", "text-align: left;      "), (".aR ", "text-align: right;     "),
                              (".aC ", "text-align: center;    "), (".aJ ", "text-align: justify;   "),
                              (".vaT", "vertical-align: top;   "), (".vaB", "vertical-align: bottom;"),
                              (".vaM", "vertical-align: middle;")]:
    lines.append(f"{selector} {{ {declaration} }}")
lines.append("")
banner("Borders")
for side, letter in [("top", "T"), ("bottom", "B"), ("left", "L"), ("right", "R")]:
    classes = [c for c in ["T", "B", "L", "R", "TB", "TL", "TR", "BL", "BR", "LR", "TBL", "TBR",
                           "TLR", "BLR", "TBLR"] if letter in c]
    selectors = [f".cellBorder{c}," for c in classes]
    selectors[-1] = selectors[-1][:-1]
    rule(selectors, [f"border-{side}:1px solid #000000;"])
banner("Page header")
rule([".documentPageHeader"], ["border-collapse: collapse;"])
rule([".documentPageHeader td"], ["font-family: Verdana;", "font-size: smaller;"])
rule([".documentPageHeaderSeperator"], ["color: darkgray;"])
banner("Excel WorkBook")
rule([".excelSpreadSheet"], ["border-collapse: collapse;"])
rule([".excelSpreadSheet .columnHeader td,", ".excelSpreadSheet .rowHeader"],
     ["background: #efefef;", "border: solid 1px darkgray;", "text-align: center;",
      "vertical-align: bottom;", "font-family:arial;", "font-size: 8pt;"])
data = ("\r\n".join(lines) + "\r\n").encode("ascii")
open(sys.argv[1], "wb").write(data)
print(len(data), "bytes")
