// Test main for GL tests: one hidden OpenGL 4.5 core debug context for the whole process.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so GL state
// left by one test is still there for the next.
class GlContextEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (!glfwInit()) {
      std::fprintf(stderr, "GL tests need an X display (run them under xvfb-run)\n");
      // Exits with a failure status at once, so that no test calls GL without a context.
      std::exit(1);
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    window = glfwCreateWindow(256, 256, "gl test", nullptr, nullptr);
    if (window == nullptr) {
      std::fprintf(stderr, "could not create an OpenGL 4.5 core context\n");
      std::exit(1);
    }
    // Must come before glewInit, which looks up the entry points through the current context.
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
      std::fprintf(stderr, "could not load the GL entry points\n");
      std::exit(1);
    }
  }

  void TearDown() override {
    glfwDestroyWindow(window);
    glfwTerminate();
  }

 private:
  GLFWwindow* window = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes ownership and deletes the environment itself; it has to be registered before
  // RUN_ALL_TESTS.
  testing::AddGlobalTestEnvironment(new GlContextEnvironment);
  return RUN_ALL_TESTS();
}
