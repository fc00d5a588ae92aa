#!/usr/bin/env bash
# Installs Zelvo Dumaris for the current user, without root:
#   program folder    $XDG_DATA_HOME/ZelvoDumaris (~/.local/share/ZelvoDumaris): the three
#                     programs, English.lng, the help page, yazik.txt (only when missing)
#   menu folder       $XDG_DATA_HOME/applications/Zelvo Dumaris: the program, its uninstaller, help
#   desktop shortcut  "Zelvo Dumaris.desktop" in the XDG desktop folder, when that folder exists
#   the icon (hicolor theme), the man page and ~/.local/bin/zelvo-sync
#   uninstall key     $XDG_CONFIG_HOME/ZelvoDumaris/uninstall.key (the menu folder's name)
# Every file and folder it writes is recorded in the program folder's install-manifest.txt,
# which Zelvo_Uninstall reads. Running it again updates the installation in place.
# Usage: bash scripts/install.sh [--build-dir DIR]   (DIR: an existing build to install from)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 2 ] && [ "$1" = --build-dir ]; then
  build=$2
elif [ $# -eq 0 ]; then
  bash scripts/deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_TESTS=OFF >/dev/null
  cmake --build build
  build=build
else
  echo "usage: bash scripts/install.sh [--build-dir DIR]" >&2
  exit 2
fi

menu_name="Zelvo Dumaris"
home=${HOME:?HOME is not set}
absolute_or() { case "${1:-}" in /*) printf '%s' "$1" ;; *) printf '%s' "$2" ;; esac; }
data=$(absolute_or "${XDG_DATA_HOME:-}" "$home/.local/share")
config=$(absolute_or "${XDG_CONFIG_HOME:-}" "$home/.config")
nl=$'\n'
for p in "$home" "$data" "$config"; do
  case $p in *"$nl"*) echo "install.sh: a path with a line break cannot be recorded: $p" >&2; exit 1 ;; esac
done

# The desktop folder as xdg-user-dir finds it; empty when it does not exist or is the home folder
# (the user switched it off).
desktop_folder() {
  local dir="$home/Desktop" line
  line=$(grep -E '^XDG_DESKTOP_DIR=' "$config/user-dirs.dirs" 2>/dev/null | tail -n 1) || true
  if [ -n "$line" ]; then
    dir=${line#XDG_DESKTOP_DIR=}
    dir=${dir#\"}
    dir=${dir%\"}
    case $dir in
      '$HOME'*) dir=$home${dir#'$HOME'} ;;
      /*) ;;
      *) dir="" ;;
    esac
  fi
  dir=${dir%/}
  if [ -n "$dir" ] && [ "$dir" != "${home%/}" ] && [ -d "$dir" ]; then printf '%s' "$dir"; fi
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Stripped: the debug information of a RelWithDebInfo build is most of the programs' size.
cmake --install "$build" --prefix "$stage" --strip >/dev/null

# The manifest: KIND<TAB>PATH lines (see uninstaller/manifest.h).
manifest=()
record() { manifest+=("$1"$'\t'"$2"); }

# Creates a folder with its missing parents and records each folder it made.
make_dir() {
  local d=$1 missing=()
  while [ ! -e "$d" ] && [ ! -L "$d" ]; do
    missing+=("$d")
    d=$(dirname "$d")
  done
  mkdir -p "$1"
  for d in "${missing[@]}"; do record dir "$d"; done
}

# put KIND SRC DEST MODE: writes DEST through a temporary file renamed over it (a running
# program is not disturbed) and records it.
put() {
  make_dir "$(dirname "$3")"
  local tmp
  tmp=$(mktemp "$(dirname "$3")/.zd-install.XXXXXX")
  cat "$2" >"$tmp"
  chmod "$4" "$tmp"
  mv -fT "$tmp" "$3"
  record "$1" "$3"
}

# A desktop entry value: backslash, tab and carriage return escaped.
value() {
  local s=${1//\\/\\\\}
  s=${s//$'\t'/\\t}
  printf '%s' "${s//$'\r'/\\r}"
}

# One argument of an Exec key: quoted, with " ` $ \ escaped and % doubled, then as a value.
exec_arg() {
  local s=${1//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//\`/\\\`}
  s=${s//\$/\\\$}
  value "\"${s//%/%%}\""
}

# entry KIND DEST MODE NAME COMMENT EXEC [LOCALISED]: a desktop entry working in the program
# folder; LOCALISED holds its Name[xx]= and Comment[xx]= lines for the interface's languages.
entry() {
  cat >"$stage/entry" <<EOF
[Desktop Entry]
Type=Application
Name=$4
Comment=$5
${7:+$7$nl}Exec=$6
Path=$(value "$prog")
Icon=Zelvodumaris
Terminal=false
Categories=Utility;
EOF
  put "$1" "$stage/entry" "$2" "$3"
}

make_dir "$data/ZelvoDumaris"
prog=$(cd "$data/ZelvoDumaris" && pwd -P)
case $prog in *"$nl"*) echo "install.sh: a path with a line break cannot be recorded: $prog" >&2; exit 1 ;; esac

# A second installation keeps what the first one recorded (folders it made, files since dropped).
old="$prog/install-manifest.txt"
if [ -f "$old" ] && grep -qxF "program-folder"$'\t'"$prog" "$old"; then
  while IFS=$'\t' read -r kind path; do
    case $kind in dir | file | menu | desktop) [ -e "$path" ] || [ -L "$path" ] && record "$kind" "$path" ;; esac
  done <"$old"
fi

for f in "$stage"/lib/zelvodumaris/*; do
  mode=0644
  [ -x "$f" ] && mode=0755
  put file "$f" "$prog/$(basename "$f")" "$mode"
done
if [ ! -e "$prog/yazik.txt" ]; then
  case "${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}" in be*) lang='\001' ;; uk*) lang='\002' ;; *) lang='\000' ;; esac
  printf "$lang" >"$prog/yazik.txt"
fi

for icon in "$stage"/share/icons/hicolor/*/apps/Zelvodumaris.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  put file "$icon" "$data/icons/hicolor/$size/apps/Zelvodumaris.png" 0644
done
put file "$stage/share/man/man1/zelvo-sync.1" "$data/man/man1/zelvo-sync.1" 0644
bin="$home/.local/bin"
if [ ! -e "$bin/zelvo-sync" ] || [ -L "$bin/zelvo-sync" ]; then
  make_dir "$bin"
  ln -sfn "$prog/zelvo-sync" "$bin/zelvo-sync"
  record file "$bin/zelvo-sync"
fi

menu="$data/applications/$menu_name"
make_dir "$menu"
# The entries' names and comments in Russian, Belarusian and Ukrainian.
program_l10n="Comment[ru]=Одностороннее зеркало папок
Comment[be]=Аднабаковае люстэрка тэчак
Comment[uk]=Одностороннє дзеркало папок"
uninstall_l10n="Name[ru]=Удалить Zelvo Dumaris
Name[be]=Выдаліць Zelvo Dumaris
Name[uk]=Видалити Zelvo Dumaris
Comment[ru]=Удалить Zelvo Dumaris
Comment[be]=Выдаліць Zelvo Dumaris
Comment[uk]=Видалити Zelvo Dumaris"
help_l10n="Name[ru]=Инструкция Zelvo Dumaris
Name[be]=Інструкцыя Zelvo Dumaris
Name[uk]=Інструкція Zelvo Dumaris
Comment[ru]=Инструкция Zelvo Dumaris
Comment[be]=Інструкцыя Zelvo Dumaris
Comment[uk]=Інструкція Zelvo Dumaris"
entry menu "$menu/Zelvo Dumaris.desktop" 0644 "Zelvo Dumaris" "One-way folder mirroring" \
  "$(exec_arg "$prog/Zelvodumaris")" "$program_l10n"
entry menu "$menu/Uninstall_Zelvo Dumaris.desktop" 0644 "Uninstall_Zelvo Dumaris" \
  "Remove Zelvo Dumaris" "$(exec_arg "$prog/Zelvo_Uninstall")" "$uninstall_l10n"
entry menu "$menu/Help Zelvo Dumaris.desktop" 0644 "Help Zelvo Dumaris" "Zelvo Dumaris help" \
  "xdg-open $(exec_arg "$prog/ZelvoDumaris_help.html")" "$help_l10n"
desk=$(desktop_folder)
if [ -n "$desk" ]; then
  entry desktop "$desk/Zelvo Dumaris.desktop" 0755 "Zelvo Dumaris" "One-way folder mirroring" \
    "$(exec_arg "$prog/Zelvodumaris")" "$program_l10n"
fi

key="$config/ZelvoDumaris/uninstall.key"
printf '[Zelvo Dumaris]\nNazva_Papki=%s\n' "$menu_name" >"$stage/key"
put key "$stage/key" "$key" 0644

{
  printf '# Zelvo Dumaris: what the installation wrote; Zelvo_Uninstall removes it.\n'
  printf 'program-folder\t%s\n' "$prog"
  printf 'applications\t%s\n' "$data/applications"
  printf 'autostart\t%s\n' "$config/autostart"
  printf '%s\n' "${manifest[@]}" | awk '!seen[$0]++'
} >"$stage/manifest"
put file "$stage/manifest" "$prog/install-manifest.txt" 0644

echo "Zelvo Dumaris is installed in $prog."
echo "Start it from the menu (\"Zelvo Dumaris\")${desk:+ or the desktop}; zelvo-sync is in $bin."
echo "Remove it with the menu entry \"Uninstall_Zelvo Dumaris\" or $prog/Zelvo_Uninstall."
command -v xdg-open >/dev/null || echo "Note: the help entry opens the help page with xdg-open (package xdg-utils)."
