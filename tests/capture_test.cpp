// The headless capture: window read-back top row first, area-averaging downscale, and
// whole runs of the capture tool that give the same picture for the same tour time.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "frame_capture.h"
#include "frame_target.h"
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

  drawDiagonalEdge(target.framebuffer);
  resolveFrameTarget(target);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  expectAntialiasedEdge(readWindowPixels(256, 256));
  releaseFrameTarget(target);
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
  drawDiagonalEdge(target.framebuffer);
  resolveFrameTarget(target);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  expectAntialiasedEdge(readWindowPixels(256, 256));
  releaseFrameTarget(target);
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

TEST(CaptureTool, RefusesBadArgumentsWithItsUsage) {
  for (const char* arguments : {"", "out.png", "out.png soon", "out.png -1", "out.png 2 480",
                                "out.png 2 0 270", "--draw-every-frame",
                                "--draw-every-frame out.png", "out.png 2 --draw-every-frame"}) {
    EXPECT_EQ(runCapture(arguments), 2) << "arguments: " << arguments;
  }
}
