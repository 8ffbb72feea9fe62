#!/usr/bin/env bash
# A symbolic or hard link planted at the log's path under Wine: the run still
# ends as it would, the file the link leads to stays byte for byte as it was,
# the link stays as it was, and the run's log is a fresh
# <stem>-<16 hex>.log in the temporary folder whose first line names the
# refused path. The links are made on the Linux side (ln -s, ln), where a
# hostile user of a real system would make them: Wine shows a Unix symbolic
# link to a Windows program as a plain file whose final path is elsewhere,
# and a hard link as a file with two names.
#
# Each case runs in a fresh copy of the end-to-end prefix template, removed
# again afterwards (on failure too).
#   log-links-wine.sh <build-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
[ -f "$build/Corvalin-Setup.exe" ] || { echo "log-links: $build/Corvalin-Setup.exe is not built" >&2; exit 1; }
. "$here/bench-prefix.sh"
prefix_template "$build"

# One case a row: name | program | link kind | log path asked for (default:
# the temporary folder's <stem>.log; else a Windows path given with /R) | the
# program's options. A program names two functions: ready_<program> sets
# program_exe (its Windows path) and stem (of its logs' names) and readies the
# fresh prefix (a program that needs an installation first makes it there),
# effect_<program> checks what the run must have done besides logging.
cases=(
  "symlink-default|setup|symlink|default|/S:1 /E:1"
  "hardlink-default|setup|hardlink|default|/S:1 /E:1"
  'symlink-R|setup|symlink|C:\Deploy Logs\corvalin run.log|/S:1 /E:1'
  'hardlink-R|setup|hardlink|C:\Deploy Logs\corvalin run.log|/S:1 /E:1'
  "symlink-default|uninstall|symlink|default|/S:1"
  'hardlink-R|uninstall|hardlink|C:\Deploy Logs\corvalin removal.log|/S:1'
)

work=$(mktemp -d /tmp/corvalin-log-links.XXXXXX)
prefix=
cleanup() {
  if [ -n "$prefix" ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
  rm -rf "$work"
  stop_virtual_display
}
trap cleanup EXIT
trap 'exit 130' INT TERM
start_virtual_display
export WINEDEBUG=-all WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# A path on the prefix's drive C: as the Linux side sees it.
winpath_u() {
  local p=$1
  case $p in [Cc]:\\*) ;; *) echo "log-links: $p is not on drive C:" >&2; return 1 ;; esac
  p=${p:3}
  echo "$prefix/drive_c/${p//\\//}"
}

# The setup, from the build: a new installation in the fresh prefix.
ready_setup() { program_exe=$(winpath "$build/Corvalin-Setup.exe"); stem=Corvalin-Setup; }
effect_setup() { [ -f "$prefix/drive_c/Program Files/Corvalin/Corvalin.exe" ] || fail "the setup installed nothing"; }

# The uninstaller of an installation the setup makes in the fresh prefix
# first (its own log goes to the default place, which is not planted yet).
ready_uninstall() {
  local installed
  installed=$(run_line "\"$(winpath "$build/Corvalin-Setup.exe")\" /S:1 /E:1")
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  [ "$installed" = 0 ] || { echo "  the installation before the removal ended with '$installed'"; return 1; }
  find "$prefix/drive_c" -iname 'Corvalin-Setup*.log' -delete
  program_exe='C:\Program Files\Corvalin\Uninstall.exe'
  stem=Corvalin-Uninstall
}
effect_uninstall() {
  [ ! -e "$prefix/drive_c/Program Files/Corvalin/Corvalin.exe" ] || fail "the uninstaller removed nothing"
}

failures=0
fail() { echo "  FAIL: $*"; case_failed=1; }

# Runs a Windows command line through a batch file (so that a quoted /R
# reaches the program as it stands) and prints the full exit code.
run_line() {
  printf '%s\r\n' '@echo off' "$1" 'echo exit code %ERRORLEVEL%' >"$work/run.bat"
  wine cmd /c "$(winpath "$work/run.bat")" | tr -d '\r' | sed -n 's/^exit code //p'
}

for row in "${cases[@]}"; do
  IFS='|' read -r name program kind wanted options <<<"$row"
  echo "== $name: $program $options, a $kind at the log's path =="
  case_failed=0
  prefix=$(mktemp -d /tmp/corvalin-log-links-prefix.XXXXXX)
  cp -a "$template/." "$prefix/"
  export WINEPREFIX=$prefix
  "ready_$program"

  # The temporary folder the program logs to: the prefix user's %TEMP%
  # (C:\users\<user>\Temp). Under Wine the programs run elevated but not as
  # the system account, and Wine 8's kernel32 does not export GetTempPath2W,
  # so its folder is tested on the emulation only.
  temp_win=$(wine cmd /c 'echo %TEMP%' | tr -d '\r')
  temp_dir=$(winpath_u "${temp_win%\\}")
  echo "  temporary folder: $temp_win ($temp_dir)"
  line="\"$program_exe\" $options"
  if [ "$wanted" = default ]; then
    wanted=${temp_win%\\}\\$stem.log
  else
    line="$line /R:\"$wanted\""
    mkdir -p "$(dirname "$(winpath_u "$wanted")")"
  fi
  link=$(winpath_u "$wanted")

  # The file the link leads to: outside the log's folder, at the drive's root.
  target=$prefix/drive_c/corvalin-link-target.txt
  printf 'the file a planted link leads to: it must stay as it is\r\n%s\r\n' "$name" >"$target"
  cp "$target" "$work/target.expected"
  case $kind in
    symlink) ln -s "$target" "$link"; reason="a link is at its name" ;;
    hardlink) ln "$target" "$link"; reason="the file there has more than one name (a hard link)" ;;
  esac

  echo "  command line: $line"
  code=$(run_line "$line")
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

  [ "$code" = 0 ] || fail "exit code '${code}', expected 0"
  cmp -s "$work/target.expected" "$target" ||
    fail "the link's target changed ($(stat -c %s "$work/target.expected") bytes before, $(stat -c %s "$target") after)"
  case $kind in
    symlink) [ -L "$link" ] && [ "$(readlink "$link")" = "$target" ] || fail "the symbolic link was replaced or changed" ;;
    hardlink) [ ! -L "$link" ] && [ "$(stat -c %i "$link")" = "$(stat -c %i "$target")" ] &&
                [ "$(stat -c %h "$target")" = 2 ] || fail "the hard link was replaced or changed" ;;
  esac
  "effect_$program"

  # Every log of this run in the prefix: exactly one fresh one, in the
  # temporary folder (besides the planted link when it has the log's name).
  mapfile -t fresh < <(find "$prefix/drive_c" -iname "$stem-*.log")
  mapfile -t others < <(find "$prefix/drive_c" -iname "$stem.log" ! -samefile "$link")
  if [ "${#fresh[@]}" -ne 1 ] || [ "${#others[@]}" -ne 0 ]; then
    fail "expected one fresh log and no other; found ${#fresh[@]} fresh (${fresh[*]}) and ${#others[@]} other (${others[*]})"
  elif ! [[ $(basename "${fresh[0]}") =~ ^$stem-[0-9A-Fa-f]{16}\.log$ ]] ||
       [ "$(dirname "${fresh[0]}")" != "$temp_dir" ]; then
    fail "the fresh log is not <stem>-<16 hex>.log in the temporary folder: ${fresh[0]}"
  else
    log=${fresh[0]}
    echo "  fresh log: $(basename "$log")"
    first=$(head -n 1 "$log" | tr -d '\r' | sed 's/^\xEF\xBB\xBF//')
    echo "  its first line: $first"
    [ "$first" = "Log: $wanted was not used ($reason)." ] || fail "its first line does not name the refused path and why"
    grep -qa $'^Exit code: 0\r$' "$log" || fail "it does not end with the run's exit code"
  fi

  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
  prefix=
  if [ "$case_failed" -ne 0 ]; then failures=$((failures + 1)); echo "  $name failed"; else echo "  $name passed"; fi
done
[ "$failures" -eq 0 ] || { echo "log-links: $failures of ${#cases[@]} cases failed"; exit 1; }
echo "log-links: all ${#cases[@]} cases passed"
