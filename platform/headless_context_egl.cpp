// A surfaceless EGL context: no X server, no compositor, no window.
#include "headless_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <vector>

namespace {

// EGL's error codes by name, for the failure line.
struct EglErrorName {
  EGLint code;
  const char* name;
};
constexpr EglErrorName eglErrorNames[] = {
    {EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"}, {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},
    {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},             {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"},
    {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},           {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},
    {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},         {EGL_BAD_MATCH, "EGL_BAD_MATCH"},
    {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"},     {EGL_BAD_SURFACE, "EGL_BAD_SURFACE"},
};

std::string eglErrorText() {
  const EGLint code = eglGetError();
  for (const EglErrorName& error : eglErrorNames) {
    if (error.code == code) return error.name;
  }
  return "EGL error " + std::to_string(code);
}

// Whether the space-separated extension list `list` (may be null) names `name`.
bool hasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// Initialises `display`, makes the context on it and makes it current with no surface. An
// empty string, or why not; on failure the display is terminated again.
std::string makeContextOn(EGLDisplay display, bool debug, HeadlessContext& out) {
  EGLint major = 0, minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) return "eglInitialize: " + eglErrorText();
  const auto fail = [&](const std::string& why) {
    eglTerminate(display);
    return why;
  };
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return fail("no desktop OpenGL (eglBindAPI)");
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (!hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
    return fail("no context without a surface (EGL_KHR_surfaceless_context)");
  }

  // A context needs no config where the display allows it; otherwise any OpenGL one.
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!hasExtension(extensions, "EGL_KHR_no_config_context") &&
      !hasExtension(extensions, "EGL_MESA_configless_context")) {
    // Any surface type: the context draws into no surface, and EGL's default (a window)
    // matches no config on a display that has no windows, as Mesa's surfaceless one.
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLint found = 0;
    if (eglChooseConfig(display, wanted, &config, 1, &found) != EGL_TRUE || found < 1) {
      return fail("no OpenGL config");
    }
  }
  // EGL 1.5 names the debug flag itself; 1.4 through EGL_KHR_create_context.
  const bool egl15 = major > 1 || (major == 1 && minor >= 5);
  const EGLint debugName = egl15 ? EGL_CONTEXT_OPENGL_DEBUG : EGL_CONTEXT_FLAGS_KHR;
  const EGLint debugValue = egl15 ? EGL_TRUE : EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR;
  std::vector<EGLint> attributes = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
  if (debug) attributes.insert(attributes.end(), {debugName, debugValue});
  attributes.push_back(EGL_NONE);
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes.data());
  if (context == EGL_NO_CONTEXT) return fail("no OpenGL 4.5 core context: " + eglErrorText());
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
    const std::string why = "eglMakeCurrent: " + eglErrorText();
    eglDestroyContext(display, context);
    return fail(why);
  }
  out.display = display;
  out.context = context;
  out.platform = "EGL " + std::to_string(major) + "." + std::to_string(minor);
  return {};
}

}  // namespace

bool headlessContextThroughEgl() { return true; }

std::string createHeadlessContext(HeadlessContext& context, bool debug) {
  context = HeadlessContext{};
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (clientExtensions == nullptr) return "this EGL offers no platforms (no client extensions)";
  const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return "this EGL cannot choose a platform";

  std::string tried;  // what each way answered, for the failure line
  const auto note = [&tried](const std::string& way, const std::string& answer) {
    tried += (tried.empty() ? "" : "; ") + way + ": " + answer;
  };

  // Mesa's surfaceless platform: every Mesa driver, llvmpipe included.
  if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    const std::string why = display == EGL_NO_DISPLAY ? "no display: " + eglErrorText()
                                                      : makeContextOn(display, debug, context);
    if (why.empty()) {
      context.platform += ", Mesa's surfaceless platform";
      return {};
    }
    note("surfaceless platform", why);
  } else {
    note("surfaceless platform", "not offered");
  }

  // EGL devices: a GPU's driver (NVIDIA's offers no surfaceless platform), or a software one.
  const auto queryDevices =
      reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  if (!hasExtension(clientExtensions, "EGL_EXT_platform_device") || queryDevices == nullptr) {
    note("EGL devices", "not offered");
    return tried;
  }
  EGLint count = 0;
  if (queryDevices(0, nullptr, &count) != EGL_TRUE || count < 1) {
    note("EGL devices", "none found");
    return tried;
  }
  std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
  queryDevices(count, devices.data(), &count);
  for (EGLint i = 0; i < count; ++i) {
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[std::size_t(i)], nullptr);
    const std::string why = display == EGL_NO_DISPLAY ? "no display: " + eglErrorText()
                                                      : makeContextOn(display, debug, context);
    if (why.empty()) {
      context.platform += ", EGL device " + std::to_string(i + 1) + " of " + std::to_string(count);
      return {};
    }
    note("EGL device " + std::to_string(i + 1), why);
  }
  return tried;
}

void releaseHeadlessContext(HeadlessContext& context) {
  if (context.display != nullptr) {
    eglMakeCurrent(context.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context.context != nullptr) eglDestroyContext(context.display, context.context);
    eglTerminate(context.display);
    eglReleaseThread();
  }
  context = HeadlessContext{};
}
