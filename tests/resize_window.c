/* resize_window WIDTH HEIGHT: gives the window titled "Project" a client area of WIDTH x HEIGHT
   pixels, as a user dragging its border would. The Windows build's stand-in for xdotool
   windowsize, whose resize of an X window Wine does not pass on to the program. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: resize_window WIDTH HEIGHT\n");
    return 2;
  }
  HWND window = FindWindowW(NULL, L"Project");
  if (window == NULL) {
    fprintf(stderr, "resize_window: no window is titled Project\n");
    return 1;
  }
  /* The outer size whose client area is the size asked for. */
  RECT frame = {0, 0, atoi(argv[1]), atoi(argv[2])};
  AdjustWindowRectEx(&frame, (DWORD)GetWindowLongW(window, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongW(window, GWL_EXSTYLE));
  if (!SetWindowPos(window, NULL, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    fprintf(stderr, "resize_window: SetWindowPos failed (error %lu)\n", GetLastError());
    return 1;
  }
  return 0;
}
