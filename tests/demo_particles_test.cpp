// The snow in the running demo: drawn from the first frame, moved only after the start delay.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

#include "demo.h"
#include "gl_errors.h"

namespace {

// The positions are written by the compute shader: the barrier orders the read after it.
std::vector<glm::vec4> readPositions(GLuint buffer) {
  std::vector<glm::vec4> values(particleCapacity);
  glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
  glBindBuffer(GL_COPY_READ_BUFFER, buffer);
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(values.size() * sizeof(glm::vec4)),
                     values.data());
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  return values;
}

// What the driver counted during one frame: geometry-stage invocations (only the particle
// draw has a geometry stage, one invocation per point) and compute invocations (only the
// particle step computes).
struct FrameWork {
  GLuint64 pointsDrawn = 0;
  GLuint64 computeInvocations = 0;
};

FrameWork runFrame(Demo& demo) {
  GLuint queries[2] = {0, 0};
  glGenQueries(2, queries);
  glBeginQuery(GL_GEOMETRY_SHADER_INVOCATIONS, queries[0]);
  glBeginQuery(GL_COMPUTE_SHADER_INVOCATIONS_ARB, queries[1]);
  renderFrame(demo);
  glEndQuery(GL_GEOMETRY_SHADER_INVOCATIONS);
  glEndQuery(GL_COMPUTE_SHADER_INVOCATIONS_ARB);
  FrameWork work;
  glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &work.pointsDrawn);
  glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &work.computeInvocations);
  glDeleteQueries(2, queries);
  finishFrame(demo);
  return work;
}

TEST(DemoParticles, SnowIsDrawnFromTheFirstFrameAndMovesOnlyAfterTheStartDelay) {
  Demo demo;
  ASSERT_TRUE(startDemo(demo));
  ASSERT_TRUE(GLEW_ARB_pipeline_statistics_query) << "the driver cannot count shader work";
  const ParticleSystem& particles = demo.particles;
  const std::vector<glm::vec4> seeded = readPositions(particles.positionBuffers[0]);

  // Frames at set clock readings after the loop's start. The clock runs on between the
  // setting and the frame's own reading, so the frame before the delay keeps a margin.
  struct Frame {
    const char* what;
    double at;  // seconds after loopStartTime; negative: leave the clock alone
    bool steps;
  };
  const Frame frames[] = {
      {"first frame", -1.0, false},
      {"before the delay", 13.2, false},
      {"just past the delay", 13.71, true},
      {"next frame", -1.0, true},
  };
  int steps = 0;
  for (const Frame& frame : frames) {
    if (frame.at >= 0.0) glfwSetTime(demo.loopStartTime + frame.at);
    const FrameWork work = runFrame(demo);
    EXPECT_EQ(work.pointsDrawn, GLuint64(particleCapacity)) << frame.what;
    // One dispatch of liveCount / 256 + 1 groups of 256 per step.
    const GLuint64 dispatched = GLuint64(particleCapacity / 256 + 1) * 256;
    EXPECT_EQ(work.computeInvocations, frame.steps ? dispatched : 0) << frame.what;
    if (frame.steps) ++steps;
    EXPECT_EQ(particles.currentPair, steps % 2) << frame.what;
    EXPECT_EQ(particles.liveCount, particleCapacity) << frame.what;
    if (steps == 0) {
      EXPECT_EQ(std::memcmp(readPositions(particles.positionBuffers[0]).data(), seeded.data(),
                            seeded.size() * sizeof(glm::vec4)),
                0)
          << frame.what << ": the snow has not moved yet";
    }
  }
  // After two steps pair 0 holds moved snow.
  const std::vector<glm::vec4> moved = readPositions(particles.positionBuffers[0]);
  int unchanged = 0;
  for (std::size_t i = 0; i < moved.size(); ++i) unchanged += moved[i] == seeded[i] ? 1 : 0;
  EXPECT_EQ(unchanged, 0);

  EXPECT_EQ(glErrorMessagesSeen(), "") << "the driver reported GL errors";
  shutdownDemo(demo);
}

}  // namespace
