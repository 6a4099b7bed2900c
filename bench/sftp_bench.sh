#!/usr/bin/env bash
# Get and put of one large file on a loopback SFTP server (OpenSSH's sshd from
# tests/servers/sshd.sh, run as root): the suite's FTP control in SFTP mode (bench/ftp_transfer)
# against OpenSSH's own sftp client, ROUNDS times each in turn. Both log on with the same key.
# Prints the median seconds and peak memory of each and the throughput ratio (goal: at least 0.9).
#   bench/sftp_bench.sh [BUILD_DIR] [SIZE_MB] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size_mb=${2:-512}
rounds=${3:-3}
build=$(cd "$build" && pwd)
ours=$build/bench/ftp_transfer
script=$here/../tests/servers/sshd.sh
for f in "$ours" /usr/bin/sftp /usr/bin/ssh-keygen /usr/sbin/sshd /usr/bin/time; do
  [ -x "$f" ] || { echo "sftp_bench: $f is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-sftpbench.XXXXXX")
cleanup() {
  bash "$script" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
user=tess-sftp
mkdir -p "$work/server" "$work/local" "$work/.ssh"
# The user reaches its folder through this one.
chmod 755 "$work"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash "$script" start "$work/server" "$port" "$user" "bench-$$-pass" >/dev/null
home=$work/server/home
ssh-keygen -q -t ed25519 -N '' -C '' -f "$work/.ssh/id_ed25519"
cat "$work/.ssh/id_ed25519.pub" >>"$work/server/authorized_keys"
printf '[127.0.0.1]:%s %s\n' "$port" "$(cut -d' ' -f1,2 "$work/server/host_key.pub")" >"$work/.ssh/known_hosts"
head -c "$((size_mb * 1024 * 1024))" /dev/urandom >"$home/big.bin"
chown "$user" "$home/big.bin"
cp "$home/big.bin" "$work/local/up.bin"

ssh_opts=(-q -P "$port" -i "$work/.ssh/id_ed25519" -o "UserKnownHostsFile=$work/.ssh/known_hosts"
  -o BatchMode=yes -o IdentitiesOnly=yes -F /dev/null)
# sftp's time to connect and log on, taken off its transfers as ours leave out their log-on.
: >"$work/setup"
for _ in 1 2 3; do
  s=$(date +%s.%N)
  echo "pwd" | sftp "${ssh_opts[@]}" -b - "$user@127.0.0.1" >/dev/null
  e=$(date +%s.%N)
  echo "$e - $s" | bc >>"$work/setup"
done
setup=$(sort -n "$work/setup" | head -1)

# Each run prints "seconds peak_kB".
sftp_run() {  # batch command, then the check
  s=$(date +%s.%N)
  echo "$1" | /usr/bin/time -f '%M' -o "$work/mem" sftp "${ssh_opts[@]}" -b - "$user@127.0.0.1" >/dev/null
  e=$(date +%s.%N)
  printf '%s ' "$(echo "$e - $s - $setup" | bc)"; cat "$work/mem"
}
ref_get() {
  sftp_run "get big.bin $work/local/ref.bin"
  cmp -s "$home/big.bin" "$work/local/ref.bin" || { echo "sftp_bench: sftp get differs" >&2; exit 1; }
  rm -f "$work/local/ref.bin"
}
ref_put() {
  sftp_run "put $work/local/up.bin ref-up.bin"
  cmp -s "$work/local/up.bin" "$home/ref-up.bin" || { echo "sftp_bench: sftp put differs" >&2; exit 1; }
  rm -f "$home/ref-up.bin"
}
ours_run() {
  HOME=$work SSH_AUTH_SOCK= /usr/bin/time -f '%M' -o "$work/mem" "$ours" "$1" "sftp://127.0.0.1:$port" "$user" "" \
    "$2" "$3" >"$work/t"
  printf '%s ' "$(cat "$work/t")"; cat "$work/mem"
}
ours_get() {
  ours_run get big.bin "$work/local/ours.bin"
  cmp -s "$home/big.bin" "$work/local/ours.bin" || { echo "sftp_bench: our get differs" >&2; exit 1; }
  rm -f "$work/local/ours.bin"
}
ours_put() {
  ours_run put ours-up.bin "$work/local/up.bin"
  cmp -s "$work/local/up.bin" "$home/ours-up.bin" || { echo "sftp_bench: our put differs" >&2; exit 1; }
  rm -f "$home/ours-up.bin"
}

source "$here/transfer_rounds.sh"
compare_transfers sftp "$size_mb" "$rounds" "$work"
