#!/usr/bin/env bash
# Prints the report through the demo host on a real CUPS queue whose cups-pdf backend writes a PDF
# into a temporary folder, and checks that PDF. Starts cupsd when none runs (as root) and stops it
# again by its process id. Exit 77 (skipped) only when CUPS cannot be started or the queue cannot
# be added; the reason is printed.
set -euo pipefail
host=$1
db=$2
work=$(mktemp -d)
queue="rfc-test-$$"
started_pid=""
conf="/etc/cups/cups-pdf-${queue}.conf"

cleanup() {
  lpadmin -x "$queue" >/dev/null 2>&1 || true
  rm -f "$conf"
  if [ -n "$started_pid" ]; then
    kill "$started_pid" 2>/dev/null || true
    wait "$started_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
skip() { echo "SKIPPED: $*"; exit 77; }

cups_running() { lpstat -r 2>/dev/null | grep -q "is running"; }

if ! cups_running; then
  [ "$(id -u)" -eq 0 ] || skip "no CUPS scheduler runs and starting one needs root"
  command -v cupsd >/dev/null || skip "cupsd is not installed (scripts/deps installs cups)"
  cupsd -f >"$work/cupsd.log" 2>&1 &
  started_pid=$!
  for _ in $(seq 1 50); do cups_running && break; sleep 0.2; done
  cups_running || skip "cupsd did not start: $(tail -3 "$work/cupsd.log" 2>/dev/null)"
fi

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || skip "the cups-pdf driver is not installed (scripts/deps installs printer-driver-cups-pdf)"
mkdir -p "$work/out"
chmod 0777 "$work/out"
# For the device cups-pdf:/NAME the backend reads cups-pdf-NAME.conf.
cat >"$conf" <<CONF
Out $work/out
AnonDirName $work/out
Label 0
TitlePref 1
CONF
lpadmin -p "$queue" -E -v "cups-pdf:/${queue}" -P "$ppd" >"$work/lpadmin.log" 2>&1 \
  || skip "the queue cannot be added: $(cat "$work/lpadmin.log")"

rm -rf "$db"
report=(--batch --db "$db" --from 01/03/2026 --to 31/03/2026 --base 31/03/2026 --layout analitico)
# The same report to a file first: the pages the printer must receive.
"$host" "${report[@]}" --pdf "$work/expected.pdf" >"$work/expected.out" 2>&1 \
  || { cat "$work/expected.out"; echo "the report could not be written to PDF"; exit 1; }
expected_pages=$(pdfinfo "$work/expected.pdf" | awk '/^Pages:/ {print $2}')
set +e
PRINTER="$queue" "$host" "${report[@]}" --print >"$work/host.out" 2>"$work/host.err"
rc=$?
set -e
cat "$work/host.out" "$work/host.err"
[ "$rc" -eq 0 ] || { echo "rfc-host --print ended with $rc"; exit 1; }
grep -q "report printed" "$work/host.out" || { echo "no 'report printed' line"; exit 1; }

pdf=""
for _ in $(seq 1 120); do
  pdf=$(find "$work/out" -name '*.pdf' -size +0 2>/dev/null | head -1)
  [ -n "$pdf" ] && sleep 1 && break
  sleep 0.5
done
[ -n "$pdf" ] || { echo "no PDF from the queue within 60 s"; lpstat -W all -o 2>&1 | tail -3; exit 1; }
info=$(pdfinfo "$pdf")
echo "$info"
pages=$(echo "$info" | awk '/^Pages:/ {print $2}')
[ "${pages:-0}" -eq "$expected_pages" ] || { echo "printed ${pages:-0} pages, the report has $expected_pages"; exit 1; }
# The queue's PDF keeps the job's title (the report's document name); its text went through
# PostScript with fonts that no longer map to characters, so the title is read from the metadata.
echo "$info" | grep -q "^Title:.*Relat" || { echo "the printed job is not the report"; exit 1; }
echo "printed $pages pages to $pdf"
