/* x11_window_state close|iconify|restore WINDOW: what a window manager does to an X window,
 * for a display that has none (Xvfb): close asks the client to close it (WM_DELETE_WINDOW, as
 * a title bar's close button does); iconify unmaps it and marks it iconic in WM_STATE, as a
 * minimising window manager does; restore maps it and marks it normal again. Ends with
 * status 0 once the server has taken the requests, 2 on a wrong command line, 1 without a
 * display. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void setState(Display* display, Window window, long state) {
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  const long value[2] = {state, None};
  XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                  (const unsigned char*)value, 2);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: x11_window_state close|iconify|restore WINDOW\n");
    return 2;
  }
  char* end = NULL;
  const Window window = (Window)strtoul(argv[2], &end, 0);
  if (end == argv[2] || *end != '\0') {
    fprintf(stderr, "x11_window_state: not a window id: %s\n", argv[2]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "x11_window_state: cannot open the display\n");
    return 1;
  }
  if (strcmp(argv[1], "close") == 0) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  } else if (strcmp(argv[1], "iconify") == 0) {
    XUnmapWindow(display, window);
    setState(display, window, IconicState);
  } else if (strcmp(argv[1], "restore") == 0) {
    setState(display, window, NormalState);
    XMapWindow(display, window);
  } else {
    fprintf(stderr, "x11_window_state: unknown command: %s\n", argv[1]);
    XCloseDisplay(display);
    return 2;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
