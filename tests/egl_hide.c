/* egl_hide.so: loaded with LD_PRELOAD in front of the system's EGL, it takes away what the
 * environment names, so that a test can show the demo an EGL that lacks it; everything else
 * goes on to the real EGL and its driver (Mesa's), which still makes the context.
 *   EGL_HIDE_EXTENSIONS="NAME ...": these names are left out of every extension list
 *     eglQueryString gives (the client's and each display's);
 *   EGL_HIDE_CLIENT_EXTENSIONS=1: no client extension list at all (eglQueryString answers
 *     NULL for EGL_NO_DISPLAY, as an EGL 1.4 without EGL_EXT_client_extensions does);
 *   EGL_HIDE_PROCS="NAME ...": eglGetProcAddress answers NULL for these entry points;
 *   EGL_HIDE_DEVICES=1: eglQueryDevicesEXT finds no device;
 *   EGL_HIDE_DRIVER=1: eglInitialize fails as it does where no driver can be loaded, and the
 *     next eglGetError answers EGL_NOT_INITIALIZED. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

/* Whether the space-separated list in the environment variable `variable` holds `name`. */
static int listed(const char* variable, const char* name) {
  const char* list = getenv(variable);
  const size_t length = strlen(name);
  if (list == NULL) return 0;
  for (const char* at = list; (at = strstr(at, name)) != NULL; at += length) {
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return 1;
  }
  return 0;
}

/* The real EGL's function `name` (dlsym gives an object pointer; POSIX lets it be copied). */
typedef void (*Function)(void);
static Function next(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  Function function = NULL;
  if (found == NULL) abort();
  memcpy(&function, &found, sizeof function);
  return function;
}

static int set(const char* variable) {
  const char* value = getenv(variable);
  return value != NULL && strcmp(value, "1") == 0;
}

/* One kept list per display (and the client's): eglQueryString's strings live as long as the
 * display, so each filtered copy is kept for the process's life. */
enum { keptLists = 16 };
static struct {
  EGLDisplay display;
  char* text;
} kept[keptLists];

static const char* filtered(EGLDisplay display, const char* list) {
  int slot = 0;
  for (; slot < keptLists && kept[slot].text != NULL; ++slot) {
    if (kept[slot].display == display) return kept[slot].text;
  }
  if (slot == keptLists) abort();
  char* out = calloc(strlen(list) + 1, 1);
  char* copy = strdup(list);
  if (out == NULL || copy == NULL) abort();
  for (char* word = strtok(copy, " "); word != NULL; word = strtok(NULL, " ")) {
    if (listed("EGL_HIDE_EXTENSIONS", word)) continue;
    if (out[0] != '\0') strcat(out, " ");
    strcat(out, word);
  }
  free(copy);
  kept[slot].display = display;
  kept[slot].text = out;
  return out;
}

const char* eglQueryString(EGLDisplay display, EGLint name) {
  typedef const char* (*Query)(EGLDisplay, EGLint);
  static Query real = NULL;
  if (real == NULL) real = (Query)next("eglQueryString");
  if (display == EGL_NO_DISPLAY && name == EGL_EXTENSIONS && set("EGL_HIDE_CLIENT_EXTENSIONS")) {
    return NULL;
  }
  const char* answer = real(display, name);
  if (answer == NULL || name != EGL_EXTENSIONS) return answer;
  return filtered(display, answer);
}

static EGLBoolean noDevices(EGLint size, EGLDeviceEXT* devices, EGLint* count) {
  (void)size;
  (void)devices;
  *count = 0;
  return EGL_TRUE;
}

__eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name) {
  typedef __eglMustCastToProperFunctionPointerType (*Get)(const char*);
  static Get real = NULL;
  if (real == NULL) real = (Get)next("eglGetProcAddress");
  if (listed("EGL_HIDE_PROCS", name)) return NULL;
  if (strcmp(name, "eglQueryDevicesEXT") == 0 && set("EGL_HIDE_DEVICES")) {
    return (__eglMustCastToProperFunctionPointerType)noDevices;
  }
  return real(name);
}

/* Set by a failed eglInitialize until eglGetError has told it. */
static int initializeFailed = 0;

EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor) {
  typedef EGLBoolean (*Initialize)(EGLDisplay, EGLint*, EGLint*);
  static Initialize real = NULL;
  if (real == NULL) real = (Initialize)next("eglInitialize");
  if (set("EGL_HIDE_DRIVER")) {
    initializeFailed = 1;
    return EGL_FALSE;
  }
  return real(display, major, minor);
}

EGLint eglGetError(void) {
  typedef EGLint (*GetError)(void);
  static GetError real = NULL;
  if (real == NULL) real = (GetError)next("eglGetError");
  if (initializeFailed) {
    initializeFailed = 0;
    return EGL_NOT_INITIALIZED;
  }
  return real();
}
