#!/usr/bin/env bash
# Rebuilds the e-mail list fixtures of this folder from emails_libreoffice.fods with LibreOffice:
# a CSV export in UTF-8, one in cp1251, an .xlsx and an .xlsm. Run by hand; the tests only read
# the committed files. Needs libreoffice-calc-nogui.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src="$here/emails_libreoffice.fods"
lo() { soffice --headless "-env:UserInstallation=file://$work/lo-profile" "$@" >/dev/null; }

# Filter options: field separator 44 (","), text delimiter 34 ("), character set 76 (UTF-8)
# or 34 (Windows-1251).
lo --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$work/utf8" "$src"
lo --convert-to 'csv:Text - txt - csv (StarCalc):44,34,34' --outdir "$work/cp1251" "$src"
lo --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir "$work/xlsx" "$src"
lo --convert-to 'xlsm:Calc MS Excel 2007 VBA XML' --outdir "$work/xlsm" "$src"
cp "$work/utf8/emails_libreoffice.csv" "$here/emails_libreoffice.csv"
cp "$work/cp1251/emails_libreoffice.csv" "$here/emails_cp1251.csv"
cp "$work/xlsx/emails_libreoffice.xlsx" "$here/emails_libreoffice.xlsx"
cp "$work/xlsm/emails_libreoffice.xlsm" "$here/emails_libreoffice.xlsm"
echo "written: emails_libreoffice.csv emails_cp1251.csv emails_libreoffice.xlsx emails_libreoffice.xlsm"
