# A desktop of its own for the benchmarks that start the real program: Xvfb on a display it
# picks itself, a private session bus and openbox.
#   start_desktop WORK_DIR   exports DISPLAY and DBUS_SESSION_BUS_ADDRESS; stop_desktop ends it
#   fresh_home DIR           a new user's home: empty XDG folders, exported
desktop_pids=()
stop_desktop() {
  for p in "${desktop_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${desktop_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  [ -n "${DBUS_PID:-}" ] && kill "$DBUS_PID" 2>/dev/null || true
  desktop_pids=()
}
start_desktop() {
  for tool in Xvfb dbus-daemon openbox xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup installs it)" >&2; exit 2; }
  done
  export XDG_RUNTIME_DIR="$1/run" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  local fd number
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  desktop_pids+=($!)
  read -r -t 20 number <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
  read -r DBUS_SESSION_BUS_ADDRESS DBUS_PID < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
  export DBUS_SESSION_BUS_ADDRESS
  openbox --sm-disable >/dev/null 2>&1 &
  desktop_pids+=($!)
  # A window mapped before the window manager runs is never managed.
  local tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    (( ++tries < 200 )) || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.05
  done
}
fresh_home() {
  rm -rf "$1"
  export HOME="$1"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_STATE_HOME="$HOME/.local/state"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
}
