#!/bin/sh
# Writes the same paragraphs in several charsets with iconv, for the text and HTML conversion
# tests: each NAME.utf8 is the reference and NAME.CHARSET its bytes in that charset.
set -eu
out="$(cd "$(dirname "$0")/../../../testdata/extractors" && pwd)"
cd "$out"

cat > french.utf8 <<'TEXT'
Le cœur de la ville se réveille lentement. Les cafés ouvrent leurs volets, les boulangers
sortent les premières baguettes et les passants pressés traversent la place de l'église.
À midi, les élèves déjeunent sur les bancs; à la fin de la journée, les fenêtres s'éclairent
une à une et l'on entend des conversations animées dans les rues étroites du vieux quartier.
TEXT
iconv -f UTF-8 -t CP1252 french.utf8 > french.cp1252

cat > russian.utf8 <<'TEXT'
Утром город медленно просыпается. Открываются магазины, на улицах появляются первые
прохожие, а в парке пожилые люди читают свежие газеты. Днём в школах идут уроки, дети
пишут контрольные работы и мечтают о каникулах. Вечером в окнах загорается свет, и семьи
собираются за столом, чтобы обсудить события прошедшего дня и планы на завтра.
TEXT
iconv -f UTF-8 -t CP1251 russian.utf8 > russian.cp1251

cat > german.utf8 <<'TEXT'
Die Straßen der Stadt füllen sich am frühen Morgen. Bäcker öffnen ihre Läden, Schüler eilen
zur Schule und die Straßenbahn fährt über die große Brücke. Über Mittag ruhen sich viele
Menschen im Grünen aus, während im Büro die Arbeit weitergeht und Kollegen über Pläne reden.
TEXT
# UTF-16 little-endian with its byte-order mark.
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE german.utf8; } > german.utf16le

# An HTML page in code page 1252 with a script and a style element.
{
  printf '<html><head><title>Page</title><style>p { color: red; }</style>\n'
  printf '<script>var hidden = "nothing";</script></head><body><p>'
  cat french.utf8
  printf '</p></body></html>\n'
} | iconv -f UTF-8 -t CP1252 > french.cp1252.html
