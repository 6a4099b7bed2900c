#!/usr/bin/env bash
# A throwaway POP3 and IMAP server for tests: dovecot on loopback with one passwd-file user, a
# maildir, plain log-in allowed, and a self-signed certificate (for localhost and 127.0.0.1) for
# STLS/STARTTLS, POP3S and IMAPS.
#   dovecot.sh start DIR POP3_PORT POP3S_PORT USER PASSWORD [IMAP_PORT IMAPS_PORT [CAPS [ADDRESS]]]
#                                        start; DIR/ca.pem is the certificate. IMAP ports 0: no
#                                        IMAP; CAPS nouidplus: IMAP's capabilities without UIDPLUS;
#                                        ADDRESS: a loopback address to listen on (127.0.0.1)
#   dovecot.sh stop DIR                                        stop the server started in DIR
# DIR must be short (dovecot's socket paths stay under 107 bytes) and under a folder others may
# search: dovecot will not open a mailbox as root, so the mailbox belongs to the user "mail".
# Messages go into DIR/home/USER/Maildir/new (see MaildirNew in dovecot_server.h).
set -euo pipefail

cmd=$1
dir=$2

case "$cmd" in
start)
  port=$3 sport=$4 user=$5 password=$6 iport=${7:-0} isport=${8:-0} caps=${9:-} address=${10:-127.0.0.1}
  protocols="pop3"
  [ "$iport" != 0 ] && protocols="pop3 imap"
  # A client goes by what CAPABILITY says: this is dovecot's list less UIDPLUS.
  capability=""
  [ "$caps" = nouidplus ] && capability="imap_capability = IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE SORT SORT=DISPLAY THREAD=REFERENCES THREAD=REFS THREAD=ORDEREDSUBJECT MULTIAPPEND URL-PARTIAL CATENATE UNSELECT CHILDREN NAMESPACE CONDSTORE QRESYNC ESEARCH ESORT SEARCHRES WITHIN CONTEXT=SEARCH LIST-STATUS BINARY MOVE SNIPPET=FUZZY PREVIEW=FUZZY LITERAL+ NOTIFY SPECIAL-USE"
  mkdir -p "$dir/run" "$dir/state" "$dir/home/$user/Maildir/new" "$dir/home/$user/Maildir/cur" \
           "$dir/home/$user/Maildir/tmp"
  chmod 755 "$dir" "$dir/home"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:$address" \
    -keyout "$dir/key.pem" -out "$dir/ca.pem" >/dev/null 2>&1
  printf '%s:{PLAIN}%s\n' "$user" "$password" >"$dir/passwd"
  cat >"$dir/dovecot.conf" <<CONF
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/log
info_log_path = $dir/log
protocols = $protocols
$capability
listen = $address
ssl = yes
ssl_cert = <$dir/ca.pem
ssl_key = <$dir/key.pem
disable_plaintext_auth = no
auth_failure_delay = 0
auth_verbose = yes
auth_mechanisms = plain login
first_valid_uid = 1
mail_location = maildir:~/Maildir
pop3_uidl_format = %08Xu%08Xv
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/passwd
}
userdb {
  driver = static
  args = uid=mail gid=mail home=$dir/home/%u
}
service pop3-login {
  inet_listener pop3 {
    port = $port
  }
  inet_listener pop3s {
    port = $sport
    ssl = yes
  }
}
service imap-login {
  inet_listener imap {
    port = $iport
  }
  inet_listener imaps {
    port = $isport
    ssl = yes
  }
}
CONF
  chown -R mail:mail "$dir/home/$user"
  /usr/sbin/dovecot -c "$dir/dovecot.conf"
  for _ in $(seq 100); do
    [ -s "$dir/run/master.pid" ] && break
    sleep 0.05
  done
  [ -s "$dir/run/master.pid" ] || { cat "$dir/log" >&2 2>/dev/null; exit 1; }
  ;;
stop)
  if [ -s "$dir/run/master.pid" ]; then
    pid=$(cat "$dir/run/master.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  ;;
esac
