#!/usr/bin/env bash
# Rebuilds the e-mail list fixtures of this folder from emails_libreoffice.fods with LibreOffice:
# a CSV export in UTF-8, one in cp1251, an .xlsx and an .xlsm; and from the small tables below the
# CSV files with ";" between fields that a spreadsheet in a Russian locale writes. Run by hand; the
# tests only read the committed files. Needs libreoffice-calc-nogui. emails_stray_quote.csv is
# hand-made.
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

# Small tables read as "," CSV and saved again by LibreOffice; the options after the character set
# are the first line (1), cell format, language and "true" to quote every text cell.
table() { mkdir -p "$work/$1" && cat >"$work/$1/$1.csv"; }
table emails_semicolon <<'EOF'
Имя,Email,Город
Иван,ivan@mail.ru,Москва
Сергей,sergey@mail.ru,"Нижний Новгород, центр"
Ольга,olga@mail.ru,
Анна,anna@mail.ru,"Тверь; центр"
EOF
table emails_semicolon_noheader <<'EOF'
Иван,ivan@mail.ru,Москва
Ольга,olga@mail.ru,Казань
EOF
table emails_semicolon_quoted <<'EOF'
Имя,Email,Заметка
"ООО ""Ромашка""",romashka@mail.ru,"Звонить; после 18:00"
Пётр,petr@mail.ru,"Самара, Волга"
EOF
table emails_comma_semicolon_header <<'EOF'
Имя,"Почта; основная",Город
Иван,ivan@mail.ru,"Москва; центр"
EOF
save_csv() {  # NAME OPTIONS
  lo --infilter='CSV:44,34,76,1' --convert-to "csv:Text - txt - csv (StarCalc):$2" --outdir "$work/out" "$work/$1/$1.csv"
  cp "$work/out/$1.csv" "$here/$1.csv"
}
save_csv emails_semicolon 59,34,76
save_csv emails_semicolon_noheader 59,34,76
save_csv emails_semicolon_quoted 59,34,76,1,,0,true
save_csv emails_comma_semicolon_header 44,34,76,1,,0,true
echo "written: emails_semicolon.csv emails_semicolon_noheader.csv emails_semicolon_quoted.csv emails_comma_semicolon_header.csv"
