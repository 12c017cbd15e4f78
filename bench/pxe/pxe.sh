# The PXE proxy benchmark: DISCOVERs answered per second, 5,000 known
# clients and 10,000 pending rows, on SQLite and on PostgreSQL, at 200/s and
# 2,000/s; ours against dnsmasq in proxy mode (one pxe-service, no
# database), each in the server namespace, the load generator in the client
# namespace. Sourced by run.sh with $release (the release build) and $work (a
# scratch folder).
pxe_clients=5000
pxe_seconds=${BENCH_PXE_SECONDS:-5}
pxe_pairs=${BENCH_PAIRS:-3}
pxe_login=()

# The rows, for both engines, with $1 the SQL expression of client i's MAC:
# the clients, two pending script updates each (one client in ten with an
# update in error).
pxe_rows() {
  cat <<SQL
INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('Editor', 'Applications', 'Editor.tsp'),
  ('Viewer', 'Applications', 'Viewer.tsp');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $pxe_clients - 1)
  INSERT INTO CLIENTS (CLMACADD) SELECT $1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $pxe_clients - 1)
  INSERT INTO PENDING (CLMACADD, SWPKGNAM, UPDTYPE, STATUS, SCHDATETIME)
  SELECT $1, p.name, 'SCHEDULED', CASE WHEN i % 10 = 0 THEN 'ERROR' ELSE 'PENDING' END,
         '2030-01-01 00:00:00'
  FROM n, (SELECT 'Editor' AS name UNION ALL SELECT 'Viewer') AS p;
SQL
}

pxe_database_sqlite() {
  scripts/create-db.sh sqlite "$work/pxe.db" >/dev/null
  pxe_rows "printf('0200%08X', i)" | sqlite3 "$work/pxe.db"
  printf '[Database]\ntype=SQLITE\npath=%s\n' "$work/pxe.db" >"$work/db.ini"
  pxe_login=()
}

# A throw-away cluster inside the server namespace (lib/postgresql.sh).
pxe_database_postgresql() {
  bench_postgresql_start tolbench
  pxe_rows "'0200' || lpad(upper(to_hex(i)), 8, '0')" | bench_psql
  printf '[Database]\ntype=POSTGRESQL\npath=127.0.0.1:%s/tolbench\n' "$bench_pg_port" >"$work/db.ini"
  pxe_login=("$bench_pg_user" "$bench_pg_password")
}

# Starts a server in the server namespace, runs the load at a rate and
# stops the server; prints "answered/s drop%" once the server has ended, since
# the caller starts the next server as soon as it has read that line.
pxe_run_ours() {
  local rate=$1 out=$work/ours.out answered
  TOLMIRA_ROOT=$work/root ip netns exec "$bench_server_ns" "$release/bin/tolmira-bench-pxe-proxy" "$work/db.ini" "$bench_server_ip" \
    "${pxe_login[@]}" >"$out" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q listening "$out" && break; sleep 0.1; done
  answered=$(in_client "$release/bin/tolmira-pxe-load" "$bench_server_ip" "$rate" "$pxe_seconds" "$pxe_clients")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$answered"
}

pxe_run_peer() {
  local rate=$1
  ip netns exec "$bench_server_ns" dnsmasq --no-daemon --conf-file=/dev/null --port=0 --interface=bsrv0 --bind-interfaces \
    --dhcp-range=10.99.0.0,proxy --pxe-service=x86PC,"Boot from local disk",0 --leasefile-ro \
    --quiet-dhcp --pid-file="$work/dnsmasq.pid" --log-facility="$work/dnsmasq.log" >"$work/dnsmasq.out" 2>&1 &
  local pid=$! answered
  sleep 0.5
  answered=$(in_client "$release/bin/tolmira-pxe-load" "$bench_server_ip" "$rate" "$pxe_seconds" "$pxe_clients")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$answered"
}

bench_pxe() {
  mkdir -p "$work/root"
  # Both servers answer to the limited broadcast address.
  ip -n "$bench_server_ns" route add default dev bsrv0
  local engine rate
  for engine in sqlite postgresql; do
    "pxe_database_$engine"
    for rate in 200 2000; do
      local ours=() peer=() ours_drop=() peer_drop=() i result
      for ((i = 0; i < pxe_pairs; i++)); do
        read -r -a result < <(pxe_run_ours "$rate")
        ours+=("${result[0]}") ours_drop+=("${result[1]}")
        read -r -a result < <(pxe_run_peer "$rate")
        peer+=("${result[0]}") peer_drop+=("${result[1]}")
      done
      bench_report "pxe-proxy-$engine-$rate" "DISCOVERs/s" "${ours[@]}" -- "${peer[@]}"
      echo "  dropped: ours ${ours_drop[*]} %, peer ${peer_drop[*]} %"
    done
  done
  bench_postgresql_stop
}
