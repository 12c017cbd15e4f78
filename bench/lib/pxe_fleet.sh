# The fleet of the PXE benchmarks and the PXE servers set against each other,
# shared by pxe/pxe.sh and storm/storm.sh: $pxe_clients known clients (MAC
# 02:00 and the client's number), each with two pending script updates (one
# client in ten with an update in error), and one client in ten with an image
# boot to take (a BOOT row for half of them, a LOGIN row for the others),
# which the proxy reads, writes and audits as a terminal boots; our proxy on
# that database (SQLite or the PostgreSQL cluster of lib/postgresql.sh), or
# dnsmasq in proxy mode. BENCH_PXE_OURS names another build's
# tolmira-bench-pxe-proxy (to measure before a change; put it in
# build-release/bin/ for its libraries). $pxe_cpus, when the including script
# sets it, names the cores (taskset) of the servers and of the PostgreSQL
# cluster. Sourced with $release and $work set.
pxe_ours=${BENCH_PXE_OURS:-$release/bin/tolmira-bench-pxe-proxy}
pxe_cpus=${pxe_cpus:-}
pxe_clients=0
pxe_login=()

# The CPU seconds (user and system) that process $1 has used so far; with
# "tree", with its children, those that ended and those still running.
pxe_cpu_seconds() {
  local pid=$1 ticks child
  ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  if [ "${2:-}" = tree ]; then
    ticks=$(awk '{ print $14 + $15 + $16 + $17 }' "/proc/$pid/stat")
    for child in $(pgrep -P "$pid"); do
      ticks=$((ticks + $(awk '{ print $14 + $15 }' "/proc/$child/stat" 2>/dev/null || echo 0)))
    done
  fi
  python3 -c "print(f'{$ticks / $(getconf CLK_TCK):.2f}')"
}

# The postmaster of lib/postgresql.sh's cluster.
pxe_postmaster() {
  local data
  data=$(sed -n 's/^data=//p' "$work/pg/pg/state")
  head -1 "$data/cluster/postmaster.pid"
}

# Puts the PostgreSQL cluster, once started, on the servers' cores (its
# sessions to come are forked by the postmaster, so they stay there).
pxe_pin_cluster() {
  [ -n "$pxe_cpus" ] || return 0
  local postmaster pid
  postmaster=$(pxe_postmaster)
  for pid in "$postmaster" $(pgrep -P "$postmaster"); do taskset -a -p -c "$pxe_cpus" "$pid" >/dev/null; done
}

# Runs a command in the server namespace on the servers' cores, in place
# of the shell that runs it: started in the background, $! is the server's
# own id (which the CPU figures read and the end of a run stops).
pxe_in_server() {
  if [ -n "$pxe_cpus" ]; then
    exec ip netns exec "$bench_server_ns" taskset -c "$pxe_cpus" "$@"
  fi
  exec ip netns exec "$bench_server_ns" "$@"
}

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

# dnsmasq's hosts file that tags the clients with an image boot (those of
# pxe_boot_rows) "image".
pxe_image_hosts() {
  local i
  for ((i = 5; i < pxe_clients; i += 10)); do
    printf '02:00:%02x:%02x:%02x:%02x,set:image\n' $((i >> 24 & 255)) $((i >> 16 & 255)) $((i >> 8 & 255)) $((i & 255))
  done
}

# Starts our proxy in the server namespace on the engine's database, with its
# image boots made anew, and waits until it listens; $pxe_server is its
# process id.
pxe_start_ours() {
  local engine=$1 out=$work/ours.out
  "pxe_use_$engine"
  rm -rf "$work/root/drives/c/repo" && mkdir -p "$work/root/drives/c/repo/pxelogs"
  TOLMIRA_ROOT=$work/root pxe_in_server "$pxe_ours" "$work/db.ini" "$bench_server_ip" \
    "${pxe_login[@]}" >"$out" 2>&1 &
  pxe_server=$!
  for _ in $(seq 100); do grep -q listening "$out" && break; sleep 0.1; done
}

# Starts dnsmasq in proxy mode in the server namespace with the PXE services
# given (--pxe-service=... and what they need); $pxe_server is its process id.
pxe_start_dnsmasq() {
  pxe_in_server dnsmasq --no-daemon --conf-file=/dev/null --port=0 --interface=bsrv0 --bind-interfaces \
    --dhcp-range=10.99.0.0,proxy "$@" --leasefile-ro \
    --quiet-dhcp --pid-file="$work/dnsmasq.pid" --log-facility="$work/dnsmasq.log" >"$work/dnsmasq.out" 2>&1 &
  pxe_server=$!
  sleep 0.5
}

pxe_stop() {
  kill -TERM "$1"
  wait "$1" || true
}
