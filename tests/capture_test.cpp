// The headless capture: window read-back top row first, area-averaging downscale, and
// whole runs of the capture tool that give the same picture for the same tour time.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

#include "readback.h"
#include "render_target.h"
#include "test_files.h"

namespace {

CapturedImage imageOf(int width, int height, std::vector<std::uint8_t> pixels) {
  CapturedImage image;
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  return image;
}

std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int runCapture(const std::string& arguments) {
  return runProgram(std::filesystem::current_path(), CAPTURE_TOOL, wordsOf(arguments));
}

// Pixels that PNG's filters and deflate cannot shrink much: the PNG is about as large as the
// image, larger than the C library's write buffer for any image of a few hundred kilobytes.
CapturedImage noiseImage(int width, int height) {
  CapturedImage image = imageOf(width, height, {});
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::uint32_t state = 12345;
  for (std::uint8_t& value : image.pixels) {
    state = state * 1664525u + 1013904223u;
    value = static_cast<std::uint8_t>(state >> 24);
  }
  return image;
}

// The size stb_image reads from the PNG at `path`; {0, 0} when it reads none.
std::pair<int, int> pngSize(const std::filesystem::path& path) {
  int width = 0, height = 0, channels = 0;
  if (stbi_info(path.string().c_str(), &width, &height, &channels) == 0) return {0, 0};
  return {width, height};
}

// The largest renderbuffer side of the test's context: the capture tool's limit for its
// WIDTH and HEIGHT on the same driver.
int largestRenderbuffer() {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  return largest;
}

}  // namespace

TEST(FrameCapture, ReadsTheWindowTopRowFirst) {
  // Red over the top half of the test window, blue below; GL counts rows from the bottom.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, 256, 256);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 128, 256, 128);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  const CapturedImage image = readWindowPixels(255, 256);  // an odd width: rows tightly packed
  ASSERT_EQ(image.pixels.size(), 255u * 256u * 3u);
  auto pixel = [&](int x, int y) { return &image.pixels[(static_cast<std::size_t>(y) * 255 + x) * 3]; };
  for (int x : {0, 127, 254}) {
    EXPECT_EQ(pixel(x, 0)[0], 255) << x;
    EXPECT_EQ(pixel(x, 0)[2], 0) << x;
    EXPECT_EQ(pixel(x, 127)[0], 255) << x;
    EXPECT_EQ(pixel(x, 128)[2], 255) << x;
    EXPECT_EQ(pixel(x, 255)[0], 0) << x;
  }
}

namespace {

// Draws a white triangle on black whose long edge runs diagonally across a 256 x 256
// framebuffer: pixels along the edge are partly covered, with varied coverage.
void drawDiagonalEdge(GLuint framebuffer) {
  const char* vertexSource = R"(#version 450 core
    void main() {
      const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
      gl_Position = vec4(corners[gl_VertexID] * vec2(1.0, 1.37), 0.0, 1.0);
    })";
  const char* fragmentSource = R"(#version 450 core
    out vec4 colour;
    void main() { colour = vec4(1.0); })";
  const GLuint program = glCreateProgram();
  for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertexSource},
                                     std::pair{GL_FRAGMENT_SHADER, fragmentSource}}) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  ASSERT_EQ(linked, GL_TRUE);
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, 256, 256);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  glBindVertexArray(vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
  glDeleteVertexArrays(1, &vertexArray);
  glDeleteProgram(program);
}

// The window's picture of drawDiagonalEdge shows the edge antialiased: pixels between black
// and white all along it, which a single sample per pixel cannot give.
void expectAntialiasedEdge(const CapturedImage& image) {
  int black = 0, white = 0, between = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    const int red = image.pixels[i];
    (red == 0 ? black : red == 255 ? white : between) += 1;
  }
  // The edge crosses about 256 pixels, with a slope that gives them varied coverage.
  EXPECT_GT(black, 20000);
  EXPECT_GT(white, 20000);
  EXPECT_GT(between, 150);
}

// The diagonal edge drawn into `target` as the demo draws a frame, resolved into the window,
// read back and checked; the target is released.
void drawResolveAndExpectAntialiasing(FrameTarget& target) {
  drawDiagonalEdge(target.framebuffer);
  resolveFrameTarget(target);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  expectAntialiasedEdge(readFramebufferPixels(target.outputFramebuffer, 256, 256));
  releaseFrameTarget(target);
}

}  // namespace

TEST(FrameCapture, ResolvesTheWindowsSamplesAsTheWindowShowsThem) {
  // The frame is drawn as the demo draws it: into the four-sample test window or, where the
  // display offers no multisampled window, into the frame target standing in for it. Read
  // unresolved, a driver may return one sample per pixel (llvmpipe does), so the edge's
  // pixels would come back black or white; the window shows their samples averaged, and so
  // must the capture.
  FrameTarget target;
  ASSERT_TRUE(createFrameTarget(target, 256, 256));
  GLint samples = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glGetIntegerv(GL_SAMPLES, &samples);
  EXPECT_EQ(samples, frameSamples);

  drawResolveAndExpectAntialiasing(target);
}

TEST(FrameCapture, OffScreenFramesAreResolvedIntoAFramebufferOfTheirOwn) {
  // Headless and a video's frames: drawn with four samples and resolved into a single-sample
  // framebuffer, which is what is read back; the window is not touched.
  FrameTarget target;
  ASSERT_TRUE(createOffscreenFrameTarget(target, 256, 256, 4));
  ASSERT_NE(target.outputFramebuffer, 0u);
  ASSERT_NE(target.framebuffer, target.outputFramebuffer);
  EXPECT_EQ(frameTargetSamples(target), 4);
  GLint outputSamples = -1;
  glGetNamedRenderbufferParameteriv(target.outputColour, GL_RENDERBUFFER_SAMPLES, &outputSamples);
  EXPECT_EQ(outputSamples, 0);
  const GLuint names[] = {target.framebuffer, target.outputFramebuffer};
  drawResolveAndExpectAntialiasing(target);
  for (GLuint name : names) EXPECT_FALSE(glIsFramebuffer(name)) << name;

  // With no samples the frame is drawn straight into the output: a hard edge.
  ASSERT_TRUE(createOffscreenFrameTarget(target, 256, 256, 0));
  EXPECT_EQ(target.framebuffer, target.outputFramebuffer);
  EXPECT_EQ(frameTargetSamples(target), 0);
  drawDiagonalEdge(target.framebuffer);
  resolveFrameTarget(target);
  const CapturedImage image = readFramebufferPixels(target.outputFramebuffer, 256, 256);
  int between = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    between += image.pixels[i] != 0 && image.pixels[i] != 255;
  }
  EXPECT_EQ(between, 0);
  releaseFrameTarget(target);
  EXPECT_EQ(target.outputFramebuffer, 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The longest side along x (or y) that the driver both stores in a renderbuffer and draws
// into whole, found by asking it: a one-pixel-thin RGBA8 renderbuffer of that length is
// accepted (GL_INVALID_VALUE beyond GL_MAX_RENDERBUFFER_SIZE), and a viewport of that length
// is kept as given (the driver clamps it to GL_MAX_VIEWPORT_DIMS). Binary search up to 2^20.
int longestDrawableSide(bool alongX) {
  GLint savedViewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, savedViewport);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "an error left before the search";
  const auto drawable = [alongX](int length) {
    const int w = alongX ? length : 1, h = alongX ? 1 : length;
    GLuint renderbuffer = 0;
    glCreateRenderbuffers(1, &renderbuffer);
    glNamedRenderbufferStorage(renderbuffer, GL_RGBA8, w, h);
    const bool stored = glGetError() == GL_NO_ERROR;
    glDeleteRenderbuffers(1, &renderbuffer);
    glViewport(0, 0, w, h);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return stored && viewport[2] == w && viewport[3] == h;
  };
  int accepted = 1, refused = 1 << 20;
  EXPECT_TRUE(drawable(accepted));
  EXPECT_FALSE(drawable(refused));
  while (refused - accepted > 1) {
    const int middle = accepted + (refused - accepted) / 2;
    (drawable(middle) ? accepted : refused) = middle;
  }
  glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
  return accepted;
}

TEST(FrameCapture, WindowSizesBeyondTheDriversLimitsAreTold) {
  // The limits found by trying them, not read the way the code reads them.
  const int width = longestDrawableSide(true);
  const int height = longestDrawableSide(false);
  EXPECT_GE(width, 16384) << "OpenGL 4.5 asks for at least 16384 of each";
  EXPECT_GE(height, 16384) << "OpenGL 4.5 asks for at least 16384 of each";
  EXPECT_EQ(frameTooLargeToDraw(1280, 720, "--windowed"), "");
  EXPECT_EQ(frameTooLargeToDraw(width, height, "--size"), "");
  for (const auto& [w, h] : {std::pair{width + 1, 1}, std::pair{1, height + 1}}) {
    const std::string said = frameTooLargeToDraw(w, h, "--size");
    EXPECT_NE(said.find("give a smaller --size size"), std::string::npos) << said;
    EXPECT_NE(said.find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos) << said;
    EXPECT_NE(said.find("at most " + std::to_string(width) + "x" + std::to_string(height)),
              std::string::npos)
        << said;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(FrameCapture, WindowWithoutSamplesGetsAMultisampledStandIn) {
  // A window that asked for no samples gets none on any display: the frame target then
  // stands in for it with four, and resolving puts the antialiased picture into the window.
  GLFWwindow* const testWindow = glfwGetCurrentContext();
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_SAMPLES, 0);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  GLFWwindow* const plain = glfwCreateWindow(256, 256, "no samples", nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  glfwMakeContextCurrent(plain);
  GLint windowSamples = -1;
  glGetIntegerv(GL_SAMPLES, &windowSamples);
  EXPECT_EQ(windowSamples, 0);

  FrameTarget target;
  ASSERT_TRUE(createFrameTarget(target, 256, 256));
  ASSERT_NE(target.framebuffer, 0u);
  GLint samples = 0;
  glGetNamedRenderbufferParameteriv(target.colourBuffer, GL_RENDERBUFFER_SAMPLES, &samples);
  EXPECT_EQ(samples, frameSamples);
  drawResolveAndExpectAntialiasing(target);
  EXPECT_EQ(target.framebuffer, 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  glfwMakeContextCurrent(testWindow);
  glfwDestroyWindow(plain);
}

TEST(FrameCapture, DownscaleAveragesTheAreaEachPixelCovers) {
  struct Case {
    const char* name;
    CapturedImage source;
    int width, height;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {"whole 2 x 2 blocks", imageOf(4, 2, {0, 0, 0, 100, 100, 100, 10, 20, 30, 10, 20, 30,
                                            200, 200, 200, 100, 100, 100, 10, 20, 30, 10, 20, 30}),
       2, 1, {100, 100, 100, 10, 20, 30}},
      {"same size is a copy", imageOf(2, 1, {1, 2, 3, 4, 5, 6}), 2, 1, {1, 2, 3, 4, 5, 6}},
      // 3 -> 2 across: the middle source pixel is shared half and half.
      {"fractional edges", imageOf(3, 1, {0, 0, 0, 90, 90, 90, 180, 180, 180}), 2, 1,
       {30, 30, 30, 150, 150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CapturedImage scaled = downscaleImage(c.source, c.width, c.height);
    EXPECT_EQ(scaled.width, c.width);
    EXPECT_EQ(scaled.height, c.height);
    EXPECT_EQ(scaled.pixels, c.expected);
  }
}

TEST(FrameCapture, PngEncoderTakesTheSizesItsIntCountsHold) {
  // The encoder's filtered rows, (3 * width + 1) * height bytes, may reach a third of int's
  // range, 715827882 bytes: the widest single row it takes is 238609293 pixels, the tallest
  // single column (4 bytes a row) 178956970.
  struct Case {
    int width, height;
    bool fits;
  };
  const Case cases[] = {
      {1, 1, true},          {1920, 1080, true},         {16384, 8192, true},
      {16384, 16384, false}, {238609293, 1, true},       {238609294, 1, false},
      {1, 178956970, true},  {1, 178956971, false},      {INT_MAX, INT_MAX, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitsPngEncoder(c.width, c.height), c.fits) << c.width << " x " << c.height;
  }
}

TEST(FrameCapture, WritesAPngThatReadsBackAsTheImage) {
  const std::filesystem::path scratch = makeScratchFolder("capture_png");
  const std::filesystem::path path = scratch / "noise.png";
  const CapturedImage image = noiseImage(33, 17);
  ASSERT_EQ(writeCapturedPng(path.string(), image), "");
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 33);
  EXPECT_EQ(height, 17);
  EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + image.pixels.size()), image.pixels);
  stbi_image_free(pixels);
  std::filesystem::remove_all(scratch);
}

TEST(FrameCapture, FailedWritesNameTheFileAndTheReasonAndLeaveNoFile) {
  namespace fs = std::filesystem;
  const fs::path scratch = makeScratchFolder("capture_png_failures");
  struct Case {
    const char* name;
    std::string path;
    CapturedImage image;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"a missing folder", (scratch / "missing" / "x.png").string(), noiseImage(4, 4),
       std::strerror(ENOENT)},
      // Refused before the file is opened or a pixel read: the image carries none.
      {"too large for the encoder", (scratch / "huge.png").string(), imageOf(16384, 16384, {}),
       "too large for the PNG encoder"},
  };
#if !defined(_WIN32)
  // Every write to /dev/full fails with ENOSPC: a small PNG's in the close that flushes the
  // C library's buffer, a large one's in the write itself. The device must stay.
  cases.push_back({"a full device, failing at the close", "/dev/full", noiseImage(8, 8),
                   std::strerror(ENOSPC)});
  cases.push_back({"a full device, failing at a write", "/dev/full", noiseImage(256, 256),
                   std::strerror(ENOSPC)});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = writeCapturedPng(c.path, c.image);
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    if (c.path == "/dev/full") {
      EXPECT_EQ(fs::status(c.path).type(), fs::file_type::character);
    } else {
      EXPECT_FALSE(fs::exists(c.path));
    }
  }
  fs::remove_all(scratch);
}

#if !defined(_WIN32)
TEST(FrameCapture, AFileCutShortIsRemoved) {
  // A file-size limit makes writes past it fail (EFBIG), as a full disk would, on a regular
  // file in a real folder: what the write leaves must go. The limit and the signal that
  // comes with it hold for this process only while the PNG is written.
  namespace fs = std::filesystem;
  const fs::path scratch = makeScratchFolder("capture_png_cut");
  const fs::path path = scratch / "cut.png";
  const CapturedImage image = noiseImage(256, 256);  // a PNG of about 200 kB
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limited = previous;
  limited.rlim_cur = 16 * 1024;
  void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string error = writeCapturedPng(path.string(), image);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path));
  fs::remove_all(scratch);
}
#endif

TEST(CaptureTool, WritesTheSameFrameForTheSameTourTimeAtTheAskedSize) {
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / "capture_tool_test";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path first = scratch / "first.png", second = scratch / "second.png",
                 full = scratch / "full.png";
  ASSERT_EQ(runCapture(first.string() + " 0.5 480 270"), 0);
  ASSERT_EQ(runCapture(second.string() + " 0.5 480 270"), 0);
  ASSERT_EQ(runCapture(full.string() + " 0.1"), 0);
  EXPECT_EQ(fileBytes(first), fileBytes(second));

  struct Expected {
    fs::path path;
    int width, height;
  };
  for (const Expected& e : {Expected{first, 480, 270}, Expected{full, 1920, 1080}}) {
    SCOPED_TRACE(e.path.string());
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(e.path.string().c_str(), &width, &height, &channels, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, e.width);
    EXPECT_EQ(height, e.height);
    EXPECT_EQ(channels, 3);
    stbi_image_free(pixels);
  }
  fs::remove_all(scratch);
}

TEST(CaptureTool, DrawsTheSameFrameWhetherOrNotTheFramesBeforeItAreDrawn) {
  // The frames before the captured one only advance the clock, the camera and the snow;
  // drawing them all must not change the picture.
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / "capture_tool_fast_test";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path fast = scratch / "fast.png", drawn = scratch / "drawn.png";
  ASSERT_EQ(runCapture(fast.string() + " 0.5 480 270"), 0);
  ASSERT_EQ(runCapture("--draw-every-frame " + drawn.string() + " 0.5 480 270"), 0);
  EXPECT_EQ(fileBytes(fast), fileBytes(drawn));
  fs::remove_all(scratch);
}

#if !defined(_WIN32)
TEST(CaptureTool, OffscreenDrawsTheHeadlessPictureOnADisplay) {
  // --offscreen draws into the demo's own four-sample framebuffer even where a window opens,
  // as a headless run does: on one driver the two pictures are the same bytes, whatever
  // samples the display's visuals have (the golden-image test relies on it).
  namespace fs = std::filesystem;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  ASSERT_TRUE((display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0'))
      << "needs a display (DISPLAY or WAYLAND_DISPLAY): run it under xvfb-run, as ctest does";
  const fs::path scratch = makeScratchFolder("capture_offscreen");
  const fs::path shown = scratch / "offscreen.png", headless = scratch / "headless.png";
  ASSERT_EQ(runCapture("--offscreen " + shown.string() + " 0.5"), 0);
  // The Linux build's headless context: EGL, with neither display named.
  ASSERT_EQ(runProgram(fs::current_path(), "/usr/bin/env",
                       {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", CAPTURE_TOOL, headless.string(),
                        "0.5"}),
            0);
  EXPECT_EQ(pngSize(shown), std::make_pair(1920, 1080));
  EXPECT_TRUE(fileBytes(shown) == fileBytes(headless))
      << "the off-screen frame on the display differs from the headless one";
  fs::remove_all(scratch);
}
#endif

TEST(CaptureTool, FindsTheDataFromAnyFolderAndWritesWhereItWasStarted) {
  // Started in a folder without the data, it reads the data from its own folder (the build
  // folder) and writes the PNG in the folder it was started in; a --data folder without the
  // data ends it with status 1 before any window opens.
  namespace fs = std::filesystem;
  const fs::path elsewhere = fs::temp_directory_path() / "capture_elsewhere_test";
  fs::remove_all(elsewhere);
  fs::create_directories(elsewhere);
  EXPECT_EQ(runProgram(elsewhere, CAPTURE_TOOL, {"shot.png", "0.1", "64", "36"}), 0);
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "shot.png"));
  EXPECT_EQ(runProgram(elsewhere, CAPTURE_TOOL, {"--data", elsewhere.string(), "no.png", "0.1"}),
            1);
  EXPECT_FALSE(fs::exists(elsewhere / "no.png"));
  fs::remove_all(elsewhere);
}

TEST(CaptureTool, RefusesBadArgumentsWithItsUsage) {
  // Each ends with status 2 before any window opens, but for a size beyond the driver's
  // largest renderbuffer, which is known only once the context exists.
  const std::string beyondTheDriver = std::to_string(largestRenderbuffer() + 1);
  const std::string lists[] = {
      "", "out.png", "out.png soon", "out.png -1", "out.png 2 480", "out.png 2 0 270",
      "--draw-every-frame", "--draw-every-frame out.png", "out.png 2 --draw-every-frame",
      "--data", "--data out.png 2", "--offscreen", "--offscreen out.png",
      "out.png 2 --offscreen",
      // TIME: a finite number of seconds from 0 to an hour.
      "out.png inf", "out.png nan", "out.png 1e9", "out.png -0.5", "out.png 3601",
      "out.png 1e999", "out.png 2s",
      // WIDTH and HEIGHT: whole decimal numbers, no sign, within int and the driver's limit,
      // and a PNG the encoder can hold.
      "out.png 1 10abc 20", "out.png 1 20 10abc", "out.png 1 +20 20", "out.png 1 20 -20",
      "out.png 1 2.5 20", "out.png 1 99999999999999999999 20", "out.png 1 20 4294967316",
      "out.png 1 100000 100000", "out.png 1 16384 16384", "out.png 1 " + beyondTheDriver + " 1",
      "out.png 1 1 " + beyondTheDriver};
  std::filesystem::remove("out.png");  // run beside the data files, in the build folder
  for (const std::string& arguments : lists) {
    EXPECT_EQ(runCapture(arguments), 2) << "arguments: " << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists("out.png")) << "a refused run wrote its PNG";
}

TEST(CaptureTool, TakesSizesUpToTheLargestRenderbuffer) {
  // One side at the driver's limit, the other 1: the largest sides, in a small image.
  namespace fs = std::filesystem;
  const int largest = largestRenderbuffer();
  const fs::path scratch = makeScratchFolder("capture_largest");
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{largest, 1}, Case{1, largest}}) {
    const std::string size = std::to_string(c.width) + " " + std::to_string(c.height);
    SCOPED_TRACE(size);
    const fs::path path = scratch / "largest.png";
    ASSERT_EQ(runCapture(path.string() + " 0.1 " + size), 0);
    EXPECT_EQ(pngSize(path), std::make_pair(c.width, c.height));
  }
  fs::remove_all(scratch);
}

TEST(CaptureTool, EndsWithStatusOneAndNoFileWhenThePngCannotBeWritten) {
  namespace fs = std::filesystem;
  const fs::path scratch = makeScratchFolder("capture_unwritable");
  const fs::path missing = scratch / "missing" / "x.png";
  EXPECT_EQ(runCapture(missing.string() + " 0.1 64 36"), 1);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
#if !defined(_WIN32)
  // Every write fails with ENOSPC, as on a full disk; the device itself is not removed.
  EXPECT_EQ(runCapture("/dev/full 0.1 64 36"), 1);
  EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
#endif
  fs::remove_all(scratch);
}
