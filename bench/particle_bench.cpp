// What the snow costs per frame on this driver: seeding, one compute step, one draw.
// Run from build/ under a display: xvfb-run -a -s "-screen 0 1920x1080x24" ./particle_bench
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <vector>

#include "demo_clock.h"
#include "particle_system.h"

namespace {

void seedOnTheCpu(benchmark::State& state) {
  std::vector<glm::vec4> positions, velocities;
  for (auto _ : state) {
    seedParticles(42u, positions, velocities);
    benchmark::DoNotOptimize(positions.data());
  }
}
BENCHMARK(seedOnTheCpu)->Unit(benchmark::kMillisecond);

// A frame of the tour at 30 frames a second, as the particle step takes it.
const float frameDelta = float(tourFrameStep);

// The particle system, after `warmSteps` steps of 1/30 s, in the state the frame loop sees.
ParticleSystem snowAfter(int warmSteps) {
  ParticleSystem system;
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 42);
  for (int i = 0; i < warmSteps; ++i) stepParticles(system, frameDelta);
  return system;
}

// One step includes its wait for the 4-byte count, so it measures the whole dispatch.
void computeStep(benchmark::State& state) {
  ParticleSystem system = snowAfter(0);
  for (auto _ : state) stepParticles(system, frameDelta);
  state.counters["liveCount"] = system.liveCount;
  releaseParticleSystem(system);
}
BENCHMARK(computeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// One draw into a 1920x1080 four-sample target like the demo's window, the camera
// state.range(0) units from the globe; state.range(1) steps of snow (0: the seed box).
void drawSnow(benchmark::State& state) {
  GLuint colour = 0, depth = 0, framebuffer = 0;
  glCreateRenderbuffers(1, &colour);
  glNamedRenderbufferStorageMultisample(colour, 4, GL_RGBA8, 1920, 1080);
  glCreateRenderbuffers(1, &depth);
  glNamedRenderbufferStorageMultisample(depth, 4, GL_DEPTH_COMPONENT24, 1920, 1080);
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, 1920, 1080);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);

  ParticleSystem system = snowAfter(int(state.range(1)));
  const glm::vec3 globe(4.0f, 15.15f, 0.0f);
  const glm::mat4 view = glm::lookAt(globe + glm::vec3(0.0f, 0.5f, float(state.range(0))), globe,
                                     glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.1f, 100.0f);
  for (auto _ : state) {
    state.PauseTiming();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    state.ResumeTiming();
    drawParticles(system, view, projection);
    glFinish();
  }
  releaseParticleSystem(system);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
}
BENCHMARK(drawSnow)
    ->ArgNames({"distance", "steps"})
    ->Args({6, 0})
    ->Args({6, 300})
    ->Args({12, 300})
    ->Args({30, 300})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!glfwInit()) {
    std::fprintf(stderr, "the benchmark needs a display (run it under xvfb-run)\n");
    return 1;
  }
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  GLFWwindow* window = glfwCreateWindow(64, 64, "particle bench", nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "could not create an OpenGL 4.5 core context\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    std::fprintf(stderr, "could not load the GL entry points\n");
    glfwTerminate();
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
