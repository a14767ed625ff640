#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need, and the packages
# named on the command line. Idempotent; runs apt-get as root or through sudo.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libqt6sql6-sqlite
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libv4l-dev
  fonts-dejavu-core
  poppler-utils
  "$@"
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
