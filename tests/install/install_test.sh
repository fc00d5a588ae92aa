#!/usr/bin/env bash
# Installation tests. Usage: install_test.sh CASE SOURCE_DIR BUILD_DIR
#   per_user     scripts/install.sh and Zelvo_Uninstall in a temporary home
#   man_page     every option of zelvo-sync --help is in zelvo-sync.1
#   deb_package  cpack -G DEB builds, and the package holds the programs, entry and icon
set -uo pipefail
case_name=$1
src=$2
build=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Everything the installation may touch lies in the temporary folder; the data folder's name
# holds the characters a desktop entry must quote.
setup_home() {
  root="$tmp/$1"
  export HOME="$root/home"
  export XDG_DATA_HOME="$root/da ta \$x \`y\` 50% \"q\" \\ Данные"
  export XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state"
  export XDG_RUNTIME_DIR="$root/run" XDG_DATA_DIRS="$root/sys-data" XDG_CONFIG_DIRS="$root/sys-config"
  unset DISPLAY WAYLAND_DISPLAY
  mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME/autostart"
  echo "mine" >"$HOME/Desktop/notes.txt"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$XDG_DATA_HOME/applications/other.desktop"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$XDG_CONFIG_HOME/autostart/other.desktop"
  prog="$XDG_DATA_HOME/ZelvoDumaris"
  menu="$XDG_DATA_HOME/applications/Zelvo Dumaris"
}

install_it() { bash "$src/scripts/install.sh" --build-dir "$build" >/dev/null || fail "install.sh failed"; }
uninstall_it() { "$1" <<<"$2" >"$tmp/out" 2>&1 || fail "the uninstaller failed: $(cat "$tmp/out")"; }
tree() { find "$root" -mindepth 1 -printf '%y %p\n' | sort; }
same_tree() { diff <(echo "$1") <(tree) >"$tmp/diff" || fail "$2: $(cat "$tmp/diff")"; }

# What the program writes when AutoZagr is set: here the Exec line of the installed entry.
write_autostart() {
  mkdir -p "$XDG_CONFIG_HOME/autostart"
  { echo "[Desktop Entry]"; grep '^Exec=' "$menu/Zelvo Dumaris.desktop"; } >"$XDG_CONFIG_HOME/autostart/Zelvo Dumaris.desktop"
}

per_user() {
  setup_home yes
  rm -r "$XDG_CONFIG_HOME/autostart" # the program makes it for its entry
  local before
  before=$(tree)
  install_it
  install_it # a second installation updates the first in place
  for f in "$prog"/{Zelvodumaris,zelvo-sync,Zelvo_Uninstall,English.lng,ZelvoDumaris_help{,_be,_uk,_en}.html,yazik.txt} \
    "$menu"/{"Zelvo Dumaris","Uninstall_Zelvo Dumaris","Help Zelvo Dumaris"}.desktop \
    "$HOME/Desktop/Zelvo Dumaris.desktop" "$XDG_CONFIG_HOME/ZelvoDumaris/uninstall.key" \
    "$XDG_DATA_HOME/icons/hicolor/48x48/apps/Zelvodumaris.png" "$XDG_DATA_HOME/man/man1/zelvo-sync.1" \
    "$HOME/.local/bin/zelvo-sync"; do
    [ -e "$f" ] || fail "not installed: $f"
  done
  for f in "$menu"/*.desktop "$HOME/Desktop/Zelvo Dumaris.desktop"; do
    desktop-file-validate "$f" || fail "invalid entry: $f"
    grep -qxF "Icon=Zelvodumaris" "$f" || fail "no icon: $f"
  done
  grep -qxF "Name[uk]=Видалити Zelvo Dumaris" "$menu/Uninstall_Zelvo Dumaris.desktop" ||
    fail "the uninstaller's menu entry has no Ukrainian name"
  grep -qxF "Comment[ru]=Одностороннее зеркало папок" "$menu/Zelvo Dumaris.desktop" ||
    fail "the program's menu entry has no Russian comment"
  file -L "$prog/Zelvodumaris" "$prog/zelvo-sync" "$prog/Zelvo_Uninstall" | grep -q "not stripped" &&
    fail "the programs are installed with their debug information"
  [ -z "$(sort "$prog/install-manifest.txt" | uniq -d)" ] || fail "the manifest repeats lines"
  grep -q yazik "$prog/install-manifest.txt" && fail "yazik.txt is listed in the manifest"
  write_autostart
  echo "mine" >"$prog/my-file.txt"
  printf '[General]\nlanguage=uk\n' >"$prog/Zelvodumaris.ini" # closed last in Ukrainian
  uninstall_it "$prog/Zelvo_Uninstall" yes
  grep -q "Видалити Zelvo Dumaris?" "$tmp/out" || fail "the question is not in the program's language"
  grep -q "Zelvo Dumaris видалено" "$tmp/out" || fail "the uninstaller did not say that it is done"
  # Left: the program folder with the user's files (yazik.txt and the window's settings are the
  # user's); the start-up folder the program made has gone with its entry.
  same_tree "$(printf '%s\n' "$before" "d $prog" "f $prog/my-file.txt" "f $prog/yazik.txt" \
    "f $prog/Zelvodumaris.ini" | sort)" "after answering yes"

  # A second run (a copy put back) finds no installation and changes nothing.
  cp "$build/uninstaller/Zelvo_Uninstall" "$prog/"
  before=$(tree)
  uninstall_it "$prog/Zelvo_Uninstall" y
  grep -q "нічого не видалено" "$tmp/out" || fail "the second run did not say that it removed nothing"
  same_tree "$before" "a second run"
}

answer_no() {
  setup_home no
  install_it
  local before answer
  before=$(tree)
  for answer in n no "" "yess"; do
    uninstall_it "$prog/Zelvo_Uninstall" "$answer"
    same_tree "$before" "answering '$answer'"
  done
  "$prog/Zelvo_Uninstall" </dev/null >/dev/null 2>&1
  same_tree "$before" "answering nothing"
}

# The uninstaller in a folder the installation did not make deletes none of its files.
other_folder() {
  setup_home other
  install_it
  mkdir -p "$HOME/Downloads" "$HOME/copy"
  echo "mine" >"$HOME/Downloads/photo.jpg"
  cp "$prog/Zelvo_Uninstall" "$HOME/Downloads/"
  cp -a "$prog/." "$HOME/copy/" # the whole folder, manifest included
  local before
  before=$(tree)
  uninstall_it "$HOME/Downloads/Zelvo_Uninstall" y
  uninstall_it "$HOME/copy/Zelvo_Uninstall" y
  same_tree "$before" "uninstallers outside the program folder"
}

# Without a usable menu folder name the menu entries stay; everything else goes. A start-up
# entry of another program of the same name stays too.
bad_key() {
  local value n=0
  for value in "" ".." "../applications" "."; do
    n=$((n + 1))
    setup_home "key$n"
    install_it
    printf '[Zelvo Dumaris]\n' >"$XDG_CONFIG_HOME/ZelvoDumaris/uninstall.key"
    [ -n "$value" ] && echo "Nazva_Papki=$value" >>"$XDG_CONFIG_HOME/ZelvoDumaris/uninstall.key"
    printf '[Desktop Entry]\nExec="/opt/other/Zelvodumaris"\n' >"$XDG_CONFIG_HOME/autostart/Zelvo Dumaris.desktop"
    uninstall_it "$prog/Zelvo_Uninstall" y
    [ -e "$menu/Zelvo Dumaris.desktop" ] || fail "value '$value': the menu entries were removed"
    [ -e "$XDG_CONFIG_HOME/autostart/Zelvo Dumaris.desktop" ] || fail "another program's start-up entry was removed"
    for f in "$HOME/Desktop/Zelvo Dumaris.desktop" "$prog/Zelvodumaris" "$XDG_CONFIG_HOME/ZelvoDumaris"; do
      [ -e "$f" ] && fail "value '$value': $f is still there"
    done
  done
}

# The desktop shortcut goes where xdg-user-dir DESKTOP points, and nowhere when that folder is
# missing or is the home folder itself (switched off).
desktop_dirs() {
  local line expected n=0
  while IFS='|' read -r line expected; do
    n=$((n + 1))
    setup_home "desk$n"
    mkdir -p "$HOME/Рабочий стол"
    echo "$line" >"$XDG_CONFIG_HOME/user-dirs.dirs"
    install_it
    local found
    found=$(find "$HOME" -name 'Zelvo Dumaris.desktop' | sed "s|^$HOME|~|")
    [ "$found" = "$expected" ] || fail "user-dirs '$line': shortcut at '$found', expected '$expected'"
  done <<'CASES'
XDG_DESKTOP_DIR="$HOME/Рабочий стол"|~/Рабочий стол/Zelvo Dumaris.desktop
XDG_DESKTOP_DIR="$HOME/Missing"|
XDG_DESKTOP_DIR="$HOME/"|
# no line: the default ~/Desktop|~/Desktop/Zelvo Dumaris.desktop
CASES
}

man_page() {
  local opt page
  # Read once: grep -q ends early, and a writer still feeding it would fail the pipe.
  page=$(sed 's/\\-/-/g' "$src/packaging/zelvo-sync.1")
  for opt in $("$build/cli/zelvo-sync" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
    grep -qF -- "$opt" <<<"$page" || fail "zelvo-sync.1 lacks $opt"
  done
}

deb_package() {
  (cd "$build" && cpack -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) || { fail "cpack: $(cat "$tmp/cpack.log")"; return; }
  local deb
  deb=$(ls "$tmp"/deb/*.deb)
  dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
  for f in ./usr/lib/zelvodumaris/{Zelvodumaris,zelvo-sync,Zelvo_Uninstall,English.lng,ZelvoDumaris_help.html} \
    ./usr/bin/Zelvodumaris ./usr/bin/zelvo-sync ./usr/share/applications/Zelvodumaris.desktop \
    ./usr/share/icons/hicolor/48x48/apps/Zelvodumaris.png ./usr/share/man/man1/zelvo-sync.1; do
    grep -qxF -- "$f" "$tmp/files" || fail "the package lacks $f"
  done
  dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "the package does not depend on Qt"
  # GIO is loaded at run time for the trash: the linked libraries do not name it.
  dpkg-deb -f "$deb" Depends | grep -q libglib2.0-0 || fail "the package does not depend on GIO"
}

case $case_name in
  per_user) per_user; answer_no; other_folder; bad_key; desktop_dirs ;;
  man_page | deb_package) "$case_name" ;;
  *) fail "unknown case $case_name" ;;
esac
echo "$case_name: $failures failure(s)"
[ "$failures" -eq 0 ]
