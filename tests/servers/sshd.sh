#!/usr/bin/env bash
# A throwaway SFTP server for tests: OpenSSH's sshd on loopback with a host key and configuration of
# its own, one system user (made when absent) whose SFTP sessions start in DIR/home.
#   sshd.sh start DIR PORT USER PASSWORD   start; DIR/host_key.pub is the host's public key,
#                                          DIR/authorized_keys the keys the user may log on with
#   sshd.sh stop DIR                       stop the server started in DIR
# sshd runs as root (it must, to switch to the user); DIR must be searchable by others so that the
# user reaches DIR/home.
set -euo pipefail

cmd=$1
dir=$2

case "$cmd" in
start)
  port=$3 user=$4 password=$5
  mkdir -p "$dir/home" /run/sshd
  chmod 755 "$dir"
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
      id "$user" >/dev/null  # another test may have made it meanwhile
  fi
  # Tests running at the same time may hold the password file's lock for a moment.
  for attempt in $(seq 20); do
    printf '%s:%s\n' "$user" "$password" | chpasswd 2>/dev/null && break
    [ "$attempt" -lt 20 ] || { echo "sshd.sh: chpasswd failed" >&2; exit 1; }
    sleep 0.2
  done
  chown "$user" "$dir/home"
  ssh-keygen -q -t ed25519 -N '' -C '' -f "$dir/host_key" >/dev/null
  touch "$dir/authorized_keys"
  cat >"$dir/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
PidFile $dir/sshd.pid
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile $dir/authorized_keys
StrictModes no
AllowUsers $user
Subsystem sftp internal-sftp -d $dir/home
ForceCommand internal-sftp -d $dir/home
LogLevel VERBOSE
CONF
  /usr/sbin/sshd -f "$dir/sshd_config" -E "$dir/log"
  for _ in $(seq 100); do
    [ -s "$dir/sshd.pid" ] && break
    sleep 0.05
  done
  [ -s "$dir/sshd.pid" ] || { cat "$dir/log" >&2 2>/dev/null; exit 1; }
  ;;
stop)
  if [ -s "$dir/sshd.pid" ]; then
    pid=$(cat "$dir/sshd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  ;;
esac
