#!/usr/bin/env bash
# Rebuilds the workbook fixtures of this folder with other programs' writers: npm's exceljs
# and xlsx (SheetJS) and LibreOffice. Run by hand; the tests only read the committed files.
# Needs node/npm and libreoffice-calc-nogui.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm init -y >/dev/null && npm install --silent exceljs@4 xlsx@0.18)
(cd "$work" && node "$here/make_fixtures.mjs" "$here")

soffice --headless "-env:UserInstallation=file://$work/lo-profile" \
  --convert-to xlsx:"Calc MS Excel 2007 XML" --outdir "$work/lo" "$here/libreoffice_source.fods" >/dev/null
cp "$work/lo/libreoffice_source.xlsx" "$here/libreoffice.xlsx"
echo "written: $(cd "$here" && ls ./*.xlsx | tr '\n' ' ')"
