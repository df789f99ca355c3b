#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the IDE need, when missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ ccache lld libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev qt6-translations-l10n xvfb xauth fonts-wqy-microhei unicode-data bzip2
      default-jdk-headless aapt zipalign apksigner adb dexdump android-framework-res
      libandroid-tools-sdklib-java libguava-java
      clang libclang-rt-14-dev)
# (libgradle-android-plugin-java is fetched with apt-get download, not
# installed, by the build: android/sdkstub/make-sdk.sh takes dx from it.)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
