# Sourced by the Windows scripts: `wine_session BUILD_DIR` starts a virtual 1920x1080 display
# (ended when the calling script exits) and readies Wine to run the programs of BUILD_DIR on
# it, with the Wine prefix in BUILD_DIR/wine. Exports DISPLAY and Wine's settings.
wine_session() {
  export WINEPREFIX=$1/wine WINEDEBUG=-all
  # No Mono or Gecko set-up in a new prefix: the programs need neither. No crash debugger
  # either: a program that crashes ends at once with a failing status, instead of waiting in
  # the debugger until its test times out. No XInput: GLFW loads it for game controllers and
  # unloads it in glfwTerminate, and Wine's XInput keeps a thread running in the unloaded
  # library, which then faults ("page fault on execute access" at an address inside where
  # xinput1_4.dll was) in up to one run in five on a loaded machine. The demo reads no
  # controller; without the library GLFW simply finds none.
  local no_xinput="xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0=d"
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;$no_xinput"

  wine_display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$wine_display_file" \
    >/dev/null 2>&1 &
  wine_xvfb_pid=$!
  trap 'kill "$wine_xvfb_pid" 2>/dev/null || true; rm -f "$wine_display_file"' EXIT
  for _ in $(seq 1 50); do
    [ -s "$wine_display_file" ] && break
    sleep 0.1
  done
  [ -s "$wine_display_file" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(head -n 1 "$wine_display_file")

  mkdir -p "$WINEPREFIX"
  # Kept up between the many short runs; it ends 20 s after the last (one may be up already).
  wineserver -p20 2>/dev/null || true
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wine wineboot --init >/dev/null 2>&1 || true
  fi
  # Without a window manager every window close would wait for one, about 2 s.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
}
