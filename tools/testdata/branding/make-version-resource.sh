#!/usr/bin/env bash
# Makes testdata/branding/partner.rdl, a brand's version file: a resource-only Windows library
# (PE32+) whose one resource is a version record, compiled by the MinGW-w64 resource compiler
# and linker from the script below. Needs binutils-mingw-w64-x86-64; CI does not run it.
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/testdata/branding"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/partner.rc" <<'RC'
1 VERSIONINFO
FILEVERSION 4,2,0,17
PRODUCTVERSION 4,2,0,17
FILEOS 0x40004
FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040C04B0"
    BEGIN
      VALUE "CompanyName", "Partner Co"
      VALUE "FileDescription", "Partner Search"
      VALUE "FileVersion", "4.2.0.17"
      VALUE "InternalName", "PartnerSearch"
      VALUE "LegalCopyright", "Partner Co 2026"
      VALUE "OriginalFilename", "PartnerSearch.exe"
      VALUE "ProductName", "Partner Recherche"
      VALUE "ProductVersion", "4.2 Home Edition FRA"
      VALUE "BuildNumber", "1717"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x40C, 1200
  END
END
RC
# The script has no preprocessor lines: cat stands in for the C preprocessor.
x86_64-w64-mingw32-windres --preprocessor=cat -i "$tmp/partner.rc" -o "$tmp/partner.o"
x86_64-w64-mingw32-ld -shared --entry=0 -o "$out/partner.rdl" "$tmp/partner.o"
