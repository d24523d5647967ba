/* wayland_keys: presses keys on a Wayland compositor's seat, as a keyboard would, for the
   whole-program tests under sway. It adds one virtual keyboard (zwp_virtual_keyboard_v1) to the
   first seat, gives it the standard keymap that libxkbcommon compiles from the evdev rules with
   the us layout, and keeps it until standard input ends, so that the client under test sees one
   keyboard for the whole run.

   Standard input: one line at a time, key names separated by spaces (xkbcommon's keysym names:
   F1, F12, Escape, p, r, Up, ...). Each key is pressed and released in turn, by its evdev key
   code (GLFW and other clients read the code, not the symbol), then the compositor is asked for
   a round trip so that it has handled them. The reply on standard output is one line: "ok"
   and each key with its evdev code (e.g. "ok F12=88"), or "unknown key NAME" (nothing is sent
   for that line). A line "ready" comes first, once the keyboard is in the seat. A failure to
   reach the compositor or to set up the keyboard ends the program with status 1 and one line
   on standard error.

   The protocol's XML is not in wayland-protocols (Debian 13 ships it only inside a Rust crate's
   sources), so the two interfaces are described here by hand, as wayland-scanner would
   generate them: the manager (create_virtual_keyboard(seat, new id)) and the keyboard
   (keymap(format, fd, size), key(time, key, state), modifiers(depressed, latched, locked,
   group), destroy). */
#define _GNU_SOURCE
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

/* ---- The protocol's two interfaces ---- */

extern const struct wl_interface zwp_virtual_keyboard_v1_interface;

/* Argument types, one entry per argument; objects name their interface, others are NULL. */
static const struct wl_interface* create_keyboard_types[] = {
    &wl_seat_interface,
    &zwp_virtual_keyboard_v1_interface,
};
static const struct wl_interface* no_object_types[] = {NULL, NULL, NULL, NULL};

static const struct wl_message manager_requests[] = {
    {"create_virtual_keyboard", "on", create_keyboard_types},
};
static const struct wl_interface zwp_virtual_keyboard_manager_v1_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, manager_requests, 0, NULL,
};

static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_object_types},
    {"key", "uuu", no_object_types},
    {"modifiers", "uuuu", no_object_types},
    {"destroy", "", no_object_types},
};
const struct wl_interface zwp_virtual_keyboard_v1_interface = {
    "zwp_virtual_keyboard_v1", 1, 4, keyboard_requests, 0, NULL,
};

enum { request_create_virtual_keyboard = 0 };
enum { request_keymap = 0, request_key = 1, request_destroy = 3 };

/* ---- State ---- */

struct keys {
  struct wl_display* display;
  struct wl_seat* seat;
  struct wl_proxy* manager;
  struct wl_proxy* keyboard;
  struct xkb_context* context;
  struct xkb_keymap* keymap;
};

static int fail(const char* what) {
  fprintf(stderr, "wayland_keys: %s\n", what);
  return 1;
}

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  struct keys* keys = data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && keys->seat == NULL) {
    keys->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    keys->manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  }
}

static void on_global_removed(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_removed};

/* Milliseconds on a monotonic clock: the time stamps of key events. */
static uint32_t now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

/* The keymap as text in a sealed memory file, passed to the compositor with its size. */
static int upload_keymap(struct keys* keys) {
  char* text = xkb_keymap_get_as_string(keys->keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (text == NULL) return fail("libxkbcommon could not write the keymap as text");
  const size_t size = strlen(text) + 1;
  const int fd = memfd_create("wayland_keys-keymap", MFD_CLOEXEC);
  int failed = fd < 0;
  for (size_t written = 0; !failed && written < size;) {
    const ssize_t n = write(fd, text + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    failed = n <= 0;
    if (!failed) written += (size_t)n;
  }
  free(text);
  if (failed) {
    if (fd >= 0) close(fd);
    return fail("the keymap could not be written to a memory file");
  }
  wl_proxy_marshal_flags(keys->keyboard, request_keymap, NULL, 1, 0,
                         (uint32_t)WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  close(fd);
  return 0;
}

/* The key code (xkb's, the evdev code + 8) whose symbols include `keysym` on the first layout,
   at the lowest shift level that has it; 0 when no key of the keymap gives it. */
static xkb_keycode_t key_for(struct xkb_keymap* keymap, xkb_keysym_t keysym) {
  for (xkb_level_index_t level = 0; level < 4; ++level) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
      const xkb_keysym_t* symbols = NULL;
      const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &symbols);
      for (int i = 0; i < count; ++i) {
        if (symbols[i] == keysym) return code;
      }
    }
  }
  return 0;
}

static xkb_keycode_t key_named(struct xkb_keymap* keymap, const char* name) {
  xkb_keysym_t keysym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  if (keysym == XKB_KEY_NoSymbol) keysym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
  return keysym == XKB_KEY_NoSymbol ? 0 : key_for(keymap, keysym);
}

/* Presses and releases the keys of one line; the reply says what was done. */
static int press_line(struct keys* keys, char* line) {
  xkb_keycode_t codes[64];
  const char* words[64];
  size_t count = 0;
  for (char* word = strtok(line, " \t"); word != NULL; word = strtok(NULL, " \t")) {
    const xkb_keycode_t code = key_named(keys->keymap, word);
    if (code == 0) {
      printf("unknown key %s\n", word);
      return 0;
    }
    if (count == sizeof codes / sizeof codes[0]) {
      printf("too many keys on one line\n");
      return 0;
    }
    words[count] = word;
    codes[count++] = code;
  }
  for (size_t i = 0; i < count; ++i) {
    /* Linux input's key codes are xkb's less 8. */
    const uint32_t evdev = codes[i] - 8;
    wl_proxy_marshal_flags(keys->keyboard, request_key, NULL, 1, 0, now_ms(), evdev,
                           (uint32_t)WL_KEYBOARD_KEY_STATE_PRESSED);
    wl_proxy_marshal_flags(keys->keyboard, request_key, NULL, 1, 0, now_ms(), evdev,
                           (uint32_t)WL_KEYBOARD_KEY_STATE_RELEASED);
  }
  if (wl_display_roundtrip(keys->display) < 0) {
    return fail("the compositor closed the connection while keys were sent");
  }
  /* Each key with the evdev code it was sent as. */
  printf("ok");
  for (size_t i = 0; i < count; ++i) printf(" %s=%u", words[i], codes[i] - 8);
  printf("\n");
  return 0;
}

int main(int argc, char** argv) {
  (void)argv;
  if (argc != 1) {
    fprintf(stderr, "usage: wayland_keys < KEY NAMES, one line at a time\n");
    return 2;
  }
  struct keys keys = {0};
  keys.display = wl_display_connect(NULL);
  if (keys.display == NULL) {
    return fail("cannot connect to a Wayland display (is WAYLAND_DISPLAY set?)");
  }
  struct wl_registry* registry = wl_display_get_registry(keys.display);
  wl_registry_add_listener(registry, &registry_listener, &keys);
  if (wl_display_roundtrip(keys.display) < 0) return fail("the compositor did not answer");
  if (keys.seat == NULL) return fail("the compositor offers no seat");
  if (keys.manager == NULL) {
    return fail("the compositor offers no virtual keyboards (zwp_virtual_keyboard_manager_v1)");
  }

  keys.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (keys.context == NULL) return fail("libxkbcommon could not start");
  const struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
  keys.keymap = xkb_keymap_new_from_names(keys.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keys.keymap == NULL) {
    return fail("libxkbcommon could not compile the evdev keymap for the us layout "
                "(is xkb-data installed?)");
  }

  keys.keyboard = wl_proxy_marshal_flags(keys.manager, request_create_virtual_keyboard,
                                         &zwp_virtual_keyboard_v1_interface, 1, 0, keys.seat,
                                         NULL);
  if (keys.keyboard == NULL || upload_keymap(&keys) != 0) return 1;
  if (wl_display_roundtrip(keys.display) < 0) {
    return fail("the compositor refused the virtual keyboard");
  }
  printf("ready\n");
  fflush(stdout);

  char* line = NULL;
  size_t capacity = 0;
  ssize_t length;
  int status = 0;
  while (status == 0 && (length = getline(&line, &capacity, stdin)) >= 0) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
    if (length == 0) continue;
    status = press_line(&keys, line);
    fflush(stdout);
  }
  free(line);

  wl_proxy_marshal_flags(keys.keyboard, request_destroy, NULL, 1, WL_MARSHAL_FLAG_DESTROY);
  wl_display_roundtrip(keys.display);
  xkb_keymap_unref(keys.keymap);
  xkb_context_unref(keys.context);
  wl_display_disconnect(keys.display);
  return status;
}
