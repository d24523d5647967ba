# Sourced by the Windows scripts: `wine_session BUILD_DIR` starts a virtual 1920x1080 display
# (tests/lib.sh's virtual_display; ended when the calling script exits) and readies Wine to
# run the programs of BUILD_DIR on it, with the Wine prefix in BUILD_DIR/wine. Exports DISPLAY
# and Wine's settings.
# shellcheck shell=bash source=../../tests/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/lib.sh"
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

  virtual_display --background || return 1
  trap 'kill "$virtual_display_pid" 2>/dev/null || true' EXIT

  mkdir -p "$WINEPREFIX"
  # Kept up between the many short runs; it ends 20 s after the last (one may be up already).
  wineserver -p20 2>/dev/null || true
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wine wineboot --init >/dev/null 2>&1 || true
  fi
  # Without a window manager every window close would wait for one, about 2 s.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
}
