#!/usr/bin/env bash
# Starts the print service for the printing tests: a PDF queue (cups-pdf, text kept extractable
# by the pdftocairo renderer) as the default printer, and a second queue that discards its jobs.
set -euo pipefail

running() { lpstat -r 2>/dev/null | grep -q 'is running'; }

files_conf=/etc/cups/cups-files.conf
if ! grep -q '^FileDevice Yes' "$files_conf"; then
    echo 'FileDevice Yes' >>"$files_conf"
    if running; then
        pkill -x cupsd || true
        for _ in $(seq 50); do running || break; sleep 0.1; done
    fi
fi
if ! running; then
    # Without systemd nobody makes the service's run-time folders.
    mkdir -p /run/cups /var/spool/cups/tmp /var/cache/cups /var/log/cups
    /usr/sbin/cupsd
    for _ in $(seq 100); do running && break; sleep 0.1; done
fi
running || { echo "cupsd did not start" >&2; exit 1; }

lpstat -v PDF >/dev/null 2>&1 ||
    lpadmin -p PDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E
lpadmin -p PDF -o pdftops-renderer-default=pdftocairo
lpstat -v Null >/dev/null 2>&1 || lpadmin -p Null -v file:///dev/null -m raw -E
lpadmin -d PDF
cupsenable PDF Null
cupsaccept PDF Null
cancel -a PDF Null 2>/dev/null || true
