#!/usr/bin/env bash
# Installs the Debian packages that building and testing gameshell needs, when they are missing.
# Runs apt-get as root, or through sudo; touches nothing else.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.4-dev lua-lpeg-dev
  libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev libfmt-dev
  libxxhash-dev liblz4-dev libpng-dev libssl-dev
  libprotobuf-dev protobuf-compiler
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra libsdl2-dev libx11-dev libsndfile1-dev libsamplerate0-dev libcli11-dev libcairo2-dev
  nginx curl clang-format clang-tidy xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "install-deps: missing packages and neither root nor sudo: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q || true
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
