#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Pelko needs.
# Does nothing when all of them are present; refreshes the package lists once only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # Qt 6 and coroutines
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-websockets-dev qt6-pdf-dev qt6-svg-dev qt6-httpserver-dev
  libqt6sql6-sqlite qt6-qpa-plugins qt6-image-formats-plugins libgl-dev
  # Qt's own texts (file dialogs, text fields' context menus) in the interface language
  qt6-translations-l10n
  # HEIF photos (Qt reads no HEIF here)
  libheif-dev
  qcoro-qt6-dev
  # storage, secrets, text
  libsqlite3-dev libsecret-1-dev libicu-dev libssl-dev zlib1g-dev libzip-dev
  # the system's font configuration, read ahead of the first window
  libfontconfig-dev
  # spelling in the editor: the checker and the English dictionaries it offers
  libhunspell-dev hunspell-en-us hunspell-en-gb
  # audio, speech, vision
  libpulse-dev libsndfile1-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libfftw3-dev
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-chi-sim
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  libwebrtc-audio-processing-dev
  # benchmarks
  libbenchmark-dev
  # test runtime: display, session bus, keyring, fonts, icons, test audio, an audio server for capture
  xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools fonts-noto-cjk adwaita-icon-theme espeak-ng sox
  pulseaudio pulseaudio-utils
  # the desktop's opener, as on a developer's desktop: the tests must pass where the program finds it
  xdg-utils
  # readers of written files in the export tests: ZIP, XML, PDF
  unzip libxml2-utils poppler-utils
  # the PDF export's typefaces: Liberation Serif (Times metrics), Noto CJK, DejaVu Sans Mono, Noto Sans
  fonts-liberation2 fonts-noto-core fonts-dejavu-core
  # media fixtures of the file transcription tests
  ffmpeg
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
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
