#!/usr/bin/env bash
# Stops the server tests/start-postgres.sh started in the folder, and removes the folder.
set -uo pipefail
dir=$1
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
owner=()
[[ $(id -u) -eq 0 ]] && owner=(runuser -u postgres --)
[[ -d "$dir/data" ]] && "${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
rm -rf "$dir"
