#!/usr/bin/env bash
# Starts a private PostgreSQL server for the tests in the given empty folder, on 127.0.0.1 and a
# free port, and prints its libpq connection string. Stop it with tests/stop-postgres.sh FOLDER.
# A second argument, an address of this machine (another machine's way in, as a network
# namespace sees it), makes the server listen there too and trust the machines of its /24.
set -euo pipefail
dir=$1
extra=${2:-}
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
owner=()
# initdb refuses to run as root: the server then belongs to the postgres user.
if [[ $(id -u) -eq 0 ]]; then
    chown postgres "$dir"
    owner=(runuser -u postgres --)
fi
"${owner[@]}" "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log"
listen=127.0.0.1
if [[ -n "$extra" ]]; then
    listen="127.0.0.1,$extra"
    echo "host all all ${extra%.*}.0/24 trust" >>"$dir/data/pg_hba.conf"
fi
"${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -w -l "$dir/server.log" \
    -o "-p $port -k $dir -c listen_addresses=$listen -c fsync=off -c max_connections=200" \
    start >/dev/null
echo "host=127.0.0.1 port=$port user=postgres dbname=postgres"
