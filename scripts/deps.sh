#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/deps.sh [test]   ("test" adds what the test run uses)
set -euo pipefail

pkgs=(cmake ninja-build g++ pkg-config libdbus-1-dev qt6-base-dev qt6-base-dev-tools libgl-dev
      qt6-translations-l10n)
if [ "${1:-}" = test ]; then
  pkgs+=(libglib2.0-dev libgtest-dev libgmock-dev nlohmann-json3-dev clang libclang-rt-14-dev clang-format xvfb xauth dbus
         desktop-file-utils ccache rsync time dpkg-dev file acl attr
         exfat-fuse exfatprogs fusefat dosfstools ntfs-3g bindfs sshfs openssh-sftp-server)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
