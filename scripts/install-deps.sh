#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the suite needs.
# Idempotent: packages already present are not touched, and apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-webengine-dev qt6-multimedia-dev qt6-svg-dev qt6-tools-dev
  libqt6svg6 qt6-qpa-plugins
  qtkeychain-qt6-dev
  libcurl4-openssl-dev libsqlite3-dev libsodium-dev libxdo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool imagemagick
  fonts-liberation
  gnome-keyring dbus
  dovecot-pop3d openssl curl  # POP3 server the mail tests start on loopback; curl: benchmark reference
  dovecot-imapd  # IMAP, from the same dovecot
  isync  # mbsync: the IMAP check benchmark's reference
  poppler-utils  # pdftotext: tests read back the PDF print-out
  desktop-file-utils  # desktop-file-validate: the install test checks the desktop entries
  python3-aiosmtpd curl  # SMTP sink the sending tests start on loopback; curl is the benchmark's reference
  python3-pyftpdlib time  # FTP server the FTP tests start on loopback; peak memory in the FTP benchmark
  clang libclang-rt-14-dev  # fuzz targets: clang with libFuzzer and the sanitizer runtimes
  libgmime-3.0-dev  # MIME: reading stored mail and building outgoing mail
  mpop  # POP3 fetcher: the mail check benchmark's reference
  openssh-server openssh-client  # SFTP server the SFTP tests start on loopback; sftp: benchmark reference
  notmuch  # mail search: the search benchmark's reference
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing ${#missing[@]} missing package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
