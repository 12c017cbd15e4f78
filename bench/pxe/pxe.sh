# The PXE proxy benchmark: ours (on SQLite and on PostgreSQL) against dnsmasq
# in proxy mode (one pxe-service, no database), each in the server
# namespace, the load generator (pxe_load.cpp) in the client namespace.
#
# For each fleet size (BENCH_PXE_FLEETS, "500 5000 50000"): that many known
# clients, each with two pending script updates (one client in ten with an
# update in error), and one client in ten with an image boot to take: a BOOT
# row (half of them) or a LOGIN row, which the proxy reads, writes and audits
# as a terminal boots. Those rows and the status files they leave are made
# anew before each of our runs. Then a ladder of rates (BENCH_PXE_RATES,
# "2000 4000 6000 8000 10000 12000" DISCOVERs/s), BENCH_PXE_SECONDS (30)
# seconds each, BENCH_PAIRS (3) runs of each server, alternating; the ladder
# ends after the first rate at which every server dropped more than a fifth.
# A discovery counts only when its first reply came within a second. Each
# run gives the answered rate, the share dropped, reply-time percentiles and
# the server's CPU seconds over the run; pxe_report.py prints the figures
# and each server's ceiling (the highest answered rate on the ladder).
#
# BENCH_QUICK=1 is a trial run: 500 clients, 2,000 and 8,000/s, 5 s, one
# pair. BENCH_PXE_OURS names another build's tolmira-bench-pxe-proxy (to
# measure before a change; put it in build-release/bin/ for its libraries).
# Sourced by run.sh with $release (the release build) and $work (a scratch
# folder).
if [ -n "${BENCH_QUICK:-}" ]; then
  pxe_fleets=(500) pxe_rates=(2000 8000) pxe_seconds=5 pxe_pairs=1
else
  read -r -a pxe_fleets <<<"${BENCH_PXE_FLEETS:-500 5000 50000}"
  read -r -a pxe_rates <<<"${BENCH_PXE_RATES:-2000 4000 6000 8000 10000 12000}"
  pxe_seconds=${BENCH_PXE_SECONDS:-30}
  pxe_pairs=${BENCH_PAIRS:-3}
fi
read -r -a pxe_engines <<<"${BENCH_PXE_ENGINES:-sqlite postgresql}"
pxe_ours=${BENCH_PXE_OURS:-$release/bin/tolmira-bench-pxe-proxy}
pxe_clients=0
pxe_login=()

# The clients and their script updates, for both engines, with $1 the SQL
# expression of client i's MAC; the MASTER repository (where the status files
# of an image boot go) is C:\repo, in the proxy's root.
pxe_rows() {
  cat <<SQL
UPDATE SWREPS SET SWREPPATH = 'C:\\repo' WHERE SWREPNAME = 'MASTER';
INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('Editor', 'Applications', 'Editor.tsp'),
  ('Viewer', 'Applications', 'Viewer.tsp'), ('Image', 'Images', 'Image.img');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $pxe_clients - 1)
  INSERT INTO CLIENTS (CLMACADD) SELECT $1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $pxe_clients - 1)
  INSERT INTO PENDING (CLMACADD, SWPKGNAM, UPDTYPE, STATUS, SCHDATETIME)
  SELECT $1, p.name, 'SCHEDULED', CASE WHEN i % 10 = 0 THEN 'ERROR' ELSE 'PENDING' END,
         '2030-01-01 00:00:00'
  FROM n, (SELECT 'Editor' AS name UNION ALL SELECT 'Viewer') AS p;
SQL
}

# The image boots, made anew: a BOOT row for clients 5, 25, 45 ... and a
# LOGIN row for clients 15, 35, 55 ..., due now.
pxe_boot_rows() {
  cat <<SQL
DELETE FROM PENDING WHERE SWPKGNAM = 'Image';
WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 10 FROM n WHERE i + 10 < $pxe_clients)
  INSERT INTO PENDING (CLMACADD, SWPKGNAM, UPDTYPE, STATUS, SCHDATETIME, CRTUSER)
  SELECT $1, 'Image', CASE WHEN i % 20 = 5 THEN 'BOOT' ELSE 'LOGIN' END, 'PENDING', '2020-01-01 00:00:00', 'bench'
  FROM n;
SQL
}

pxe_mac_sqlite="printf('0200%08X', i)"
pxe_mac_postgresql="'0200' || lpad(upper(to_hex(i)), 8, '0')"

pxe_database_sqlite() {
  rm -f "$work/pxe.db"
  scripts/create-db.sh sqlite "$work/pxe.db" >/dev/null
  pxe_rows "$pxe_mac_sqlite" | sqlite3 "$work/pxe.db"
}

pxe_database_postgresql() {
  local database=tolbench_pxe_$pxe_clients
  in_server scripts/create-db.sh postgresql \
    "Server=127.0.0.1;Port=$bench_pg_port;Database=$database;Uid=$bench_pg_user;Pwd=$bench_pg_password" >/dev/null
  bench_pg_database=$database
  pxe_rows "$pxe_mac_postgresql" | bench_psql
}

# Points db.ini and the login at the engine's database and makes its image
# boots anew.
pxe_use_sqlite() {
  printf '[Database]\ntype=SQLITE\npath=%s\n' "$work/pxe.db" >"$work/db.ini"
  pxe_login=()
  pxe_boot_rows "$pxe_mac_sqlite" | sqlite3 "$work/pxe.db"
}

pxe_use_postgresql() {
  bench_pg_database=tolbench_pxe_$pxe_clients
  printf '[Database]\ntype=POSTGRESQL\npath=127.0.0.1:%s/%s\n' "$bench_pg_port" "$bench_pg_database" >"$work/db.ini"
  pxe_login=("$bench_pg_user" "$bench_pg_password")
  pxe_boot_rows "$pxe_mac_postgresql" | bench_psql
}

# The CPU seconds (user and system) that process $1 has used so far.
pxe_cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tick }' "/proc/$1/stat"
}

# Runs the load at a rate against the server process $1 (started by the
# caller) and prints the load's line followed by the server's CPU seconds
# over the run.
pxe_measure() {
  local pid=$1 rate=$2 before after line
  before=$(pxe_cpu_seconds "$pid")
  line=$(in_client "$release/bin/tolmira-pxe-load" "$bench_server_ip" "$rate" "$pxe_seconds" "$pxe_clients")
  after=$(pxe_cpu_seconds "$pid")
  echo "$line $(python3 -c "print(f'{$after - $before:.2f}')")"
}

# Each run prints its figures once the server has ended, since the next
# server starts as soon as the line is read.
pxe_run_ours() {
  local engine=$1 rate=$2 out=$work/ours.out result
  "pxe_use_$engine"
  rm -rf "$work/root/drives/c/repo" && mkdir -p "$work/root/drives/c/repo/pxelogs"
  TOLMIRA_ROOT=$work/root ip netns exec "$bench_server_ns" "$pxe_ours" "$work/db.ini" "$bench_server_ip" \
    "${pxe_login[@]}" >"$out" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q listening "$out" && break; sleep 0.1; done
  result=$(pxe_measure "$pid" "$rate")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$result"
}

pxe_run_peer() {
  local rate=$1 result
  ip netns exec "$bench_server_ns" dnsmasq --no-daemon --conf-file=/dev/null --port=0 --interface=bsrv0 --bind-interfaces \
    --dhcp-range=10.99.0.0,proxy --pxe-service=x86PC,"Boot from local disk",0 --leasefile-ro \
    --quiet-dhcp --pid-file="$work/dnsmasq.pid" --log-facility="$work/dnsmasq.log" >"$work/dnsmasq.out" 2>&1 &
  local pid=$!
  sleep 0.5
  result=$(pxe_measure "$pid" "$rate")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$result"
}

bench_pxe() {
  mkdir -p "$work/root"
  # Both servers answer to the limited broadcast address.
  ip -n "$bench_server_ns" route add default dev bsrv0
  if [[ " ${pxe_engines[*]} " == *" postgresql "* ]]; then bench_postgresql_start tolbench; fi
  local results=$work/pxe.results fleet engine rate i line
  : >"$results"
  echo "PXE proxy: ${pxe_seconds} s a run, $pxe_pairs run(s) of each server per rate; load: tolmira-pxe-load" \
    "(answers within 1 s of their DISCOVER)"
  for fleet in "${pxe_fleets[@]}"; do
    pxe_clients=$fleet
    for engine in "${pxe_engines[@]}"; do "pxe_database_$engine"; done
    for rate in "${pxe_rates[@]}"; do
      for ((i = 0; i < pxe_pairs; i++)); do
        line=$(pxe_run_peer "$rate")
        echo "dnsmasq - $fleet $rate $line" >>"$results"
        for engine in "${pxe_engines[@]}"; do
          line=$(pxe_run_ours "$engine" "$rate")
          echo "ours $engine $fleet $rate $line" >>"$results"
        done
      done
      # Past every server's ceiling: the next rates tell nothing new.
      if python3 bench/pxe/pxe_report.py --past "$fleet" "$rate" <"$results"; then break; fi
    done
  done
  python3 bench/pxe/pxe_report.py <"$results"
  bench_postgresql_stop
}
