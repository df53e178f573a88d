#!/usr/bin/env bash
# Starts the real program twice on a display, with its own session bus and a
# fresh home, and quits it the way a session ends it (SIGTERM). Checks that
# the first quit stored both panes' folders, the window frame and the default
# hotkeys, that a second start hands its paths to the running program, that
# the reveal entry answers on the bus, and that the next start restores the
# tabs before showing the new folder.
set -euo pipefail
build=$1
source=$2

program="$build/bin/fernhollow"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/fh-smoke-XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The display: the one scripts/test exported, else our own.
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "no DISPLAY and no Xvfb" >&2; exit 1; }
  for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  deadline=$((SECONDS + 20))
  until [ -e "/tmp/.X11-unix/X${display#:}" ]; do
    [ $SECONDS -lt $deadline ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  export DISPLAY="$display"
fi

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_STATE_HOME="$HOME/.local/state"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$HOME/beta"
echo text > "$HOME/beta/notes.txt"
# The daily recommendation panel stays off, as on a profile that switched it off.
python3 - "$source/tests/ui" "$XDG_STATE_HOME/Fernhollow" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import fhui
os.makedirs(sys.argv[2], exist_ok=True)
fhui.archive(os.path.join(sys.argv[2], "fernhollow.settings"), "fernhollow.settings",
             {"_skipCheckAndShowAdPanel": True})
PY
mkdir -p "$HOME/alpha"
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

inner="$work/inner.sh"
cat > "$inner" <<'INNER'
set -euo pipefail
program=$1
log=$2
service=com.pelmarsh.Fernhollow

name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$service" 2>/dev/null | grep -q 'boolean true'
}

# Starts the program and waits until launching has finished: the program
# takes its bus name only after its window is up.
start() {
  "$program" "$@" >>"$log" 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 120))
  until name_owned; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended during start-up" >&2; return 1; }
    [ $SECONDS -lt $deadline ] || { echo "the program did not finish launching" >&2; return 1; }
    sleep 0.1
  done
  if command -v xwininfo >/dev/null; then
    xwininfo -root -tree | grep -q '"Fernhollow Vorn [0-9.]* (Build [0-9]*)"' \
      || { echo "no main window on the display" >&2; return 1; }
  fi
}

quit() {
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "the program ended with status $status on SIGTERM" >&2; return 1; }
  if name_owned; then echo "the bus name outlived the program" >&2; return 1; fi
}

echo "first start"
start
quit

python3 - <<'PY'
import os, plistlib
home = os.environ["HOME"]
config = os.path.join(os.environ["XDG_CONFIG_HOME"], "Fernhollow")
state = os.path.join(os.environ["XDG_STATE_HOME"], "Fernhollow")

def archive(path, root):
    with open(path, "rb") as f:
        plist = plistlib.load(f)
    assert plist["$archiver"] == "NSKeyedArchiver", path
    objects = plist["$objects"]
    def deref(value):
        return objects[value.data] if isinstance(value, plistlib.UID) else value
    return deref, deref(plist["$top"][root])

deref, settings = archive(os.path.join(config, "Fernhollow.settings"), "_Settings")
def folders(key):
    return [os.path.realpath(deref(deref(tab)["path"])) for tab in deref(settings[key])["NS.objects"]]
real_home = os.path.realpath(home)
assert folders("leftPaneViews") == [real_home], folders("leftPaneViews")
assert folders("rightPaneViews") == [real_home], folders("rightPaneViews")

deref, hotkeys = archive(os.path.join(config, "Fernhollow.defaulthotkeys"), "DefaultHotkeys")
names = [deref(deref(h)["name"]) for h in hotkeys["NS.objects"]]
assert "cmdCopyTo:" in names and "terminate:" in names, names

deref, store = archive(os.path.join(state, "fernhollow.settings"), "fernhollow.settings")
keys = [deref(k) for k in store["NS.keys"]]
assert "mainwindow.frame" in keys, keys
frame = deref(deref(store["NS.objects"][keys.index("mainwindow.frame")])["NS.rectval"])
numbers = [float(x) for x in frame.replace("{", " ").replace("}", " ").replace(",", " ").split()]
assert len(numbers) == 4 and numbers[2] > 0 and numbers[3] > 0, frame
print("first quit stored the panes, the hotkeys and the frame", frame)
PY

echo "second start"
start
# A start while the program runs hands its paths over and ends at once.
"$program" "$HOME/alpha" >>"$log" 2>&1 || { echo "the second start failed" >&2; exit 1; }
kill -0 "$pid" || { echo "the running program ended" >&2; exit 1; }
# The reveal entry shows the file's folder in the left pane.
dbus-send --session --print-reply --dest=$service /com/pelmarsh/Fernhollow \
  com.pelmarsh.Fernhollow.Reveal "array:string:$HOME/beta/notes.txt" >/dev/null
quit

python3 - <<'PY'
import os, plistlib
home = os.path.realpath(os.environ["HOME"])
path = os.path.join(os.environ["XDG_CONFIG_HOME"], "Fernhollow", "Fernhollow.settings")
with open(path, "rb") as f:
    plist = plistlib.load(f)
objects = plist["$objects"]
deref = lambda v: objects[v.data] if isinstance(v, plistlib.UID) else v
settings = deref(plist["$top"]["_Settings"])
def folders(key):
    return [os.path.realpath(deref(deref(tab)["path"])) for tab in deref(settings[key])["NS.objects"]]
assert folders("leftPaneViews") == [os.path.join(home, "beta")], folders("leftPaneViews")
assert folders("rightPaneViews") == [home], folders("rightPaneViews")
assert settings["initLeft"] is True, settings["initLeft"]
print("second quit kept the restored tabs and the revealed folder")
PY
INNER

log="$work/program.log"
: > "$log"
if ! dbus-run-session -- bash "$inner" "$program" "$log"; then
  echo "--- program output ---" >&2
  cat "$log" >&2
  exit 1
fi
