#!/usr/bin/env bash
# A worker of tune killed from outside: tune stops with an error naming the
# signal, exit 2, and leaves no process of its own behind.
#   tune_kill_worker.sh KVRIL_SIM LOG
set -u
tool=$1
log=$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
# About 10^6 candidates: far more than the test waits for.
"$tool" tune "$log" -j 3 --grid smoothQueueSize=1,2,3,4,5,6,7,8,9,10 --grid quickAscendCriteria=1,2,3,4,5,6,7,8,9,10 \
  --grid quickDescendCriteria=-1,-2,-3,-4,-5,-6,-7,-8,-9,-10 --grid quickDescendMaxNum=1,2,3,4,5,6,7,8,9,10 \
  --grid descendReportCriteria=-1,-2,-3,-4,-5,-6,-7,-8,-9,-10 --grid ascendReportCriteria=0,1,2,3,4,5,6,7,8,9 \
  >/dev/null 2>"$err" &
pid=$!
workers=""
for _ in $(seq 200); do
  workers=$(pgrep -P "$pid" | tr '\n' ' ')
  [ "$(wc -w <<<"$workers")" -eq 3 ] && break
  sleep 0.05
done
if [ "$(wc -w <<<"$workers")" -ne 3 ]; then
  echo "FAIL: tune did not start 3 workers (found: $workers)"
  kill -9 "$pid"
  exit 1
fi
victim=${workers%% *}
kill -9 "$victim"
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: tune still runs 10 s after its worker $victim was killed"
  kill -9 "$pid"
  exit 1
fi
wait "$pid"
rc=$?
status=0
if [ "$rc" -ne 2 ]; then
  echo "FAIL: exit status $rc, expected 2"
  status=1
fi
if ! grep -q "error: a worker process was killed by signal 9" "$err"; then
  echo "FAIL: no error naming the killed worker; stderr was:"
  cat "$err"
  status=1
fi
for worker in $workers; do
  if kill -0 "$worker" 2>/dev/null; then
    echo "FAIL: worker $worker is left behind"
    kill -9 "$worker"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "tune stopped cleanly: $(cat "$err")"
exit $status
