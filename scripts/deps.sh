#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its tools need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake \
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools libqt6sql6-sqlite \
    qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev \
    qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core xvfb xauth imagemagick poppler-utils \
    libsqlite3-dev libreoffice-calc libreoffice-dev python3-openpyxl python3-xlrd clang-format >/dev/null
