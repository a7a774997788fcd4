#!/usr/bin/env bash
# install-deps.sh -- install the Debian packages the project needs (idempotent)
#
#   scripts/install-deps.sh           build dependencies
#   scripts/install-deps.sh --test    and everything the tests use
#   scripts/install-deps.sh --bench   and the peers the benchmark compares with
#
# Runs as root (or through sudo). Refreshes the package lists, then installs only
# what is missing.
set -euo pipefail

# libwebkit2gtk-4.1-dev brings GTK 3 and glib-compile-resources (libglib2.0-dev-bin) with it;
# dpkg-dev and file are what `cpack -G DEB` uses to find the package's dependencies.
build=(build-essential cmake pkg-config zlib1g-dev libdeflate-dev libzip-dev libtinyxml2-dev
       libexpat1-dev libxml2-dev libwebkit2gtk-4.1-dev libglib2.0-dev-bin dpkg-dev file)
# xvfb and webkit2gtk-driver run the desktop program in the end-to-end tests, imagemagick
# takes their screenshots, nodejs runs the page logic tests, clang-format checks the style;
# desktop-file-utils, appstream, man-db and xdg-utils check the installed desktop entry,
# AppStream file, manual pages and default programs.
test=(googletest libgtest-dev clang libclang-rt-14-dev python3 zip unzip
      libreoffice-impress libreoffice-writer libreoffice-calc
      xvfb webkit2gtk-driver imagemagick nodejs clang-format
      desktop-file-utils appstream man-db xdg-utils)
# poppler-utils reads the words of LibreOffice's PDFs for the check's --words measure.
bench=(libarchive-tools zip time python3 xvfb poppler-utils)

wanted=("${build[@]}")
for arg in "$@"; do
    case "$arg" in
        --test) wanted+=("${test[@]}") ;;
        --bench) wanted+=("${bench[@]}") ;;
        *) echo "usage: $0 [--test] [--bench]" >&2; exit 2 ;;
    esac
done

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "all packages present"
fi
