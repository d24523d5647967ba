// Particle system on the real driver: seeding, buffers, the compute step and the blended draw.
#include "particle_system.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shader_program.h"

namespace {

// The globe the snow must stay in, as the NewParticle compute shader defines it.
const glm::vec3 globeCentre(4.0f, 15.15f, 0.0f);
constexpr float globeRadius = 1.25f;
constexpr float globeFloor = 14.15f;

// The particle buffers and the counter are written by the compute shader: reads and writes
// through buffer commands are ordered after those writes by GL_BUFFER_UPDATE_BARRIER_BIT.
std::vector<glm::vec4> readVec4s(GLuint buffer, int count) {
  std::vector<glm::vec4> values(static_cast<std::size_t>(count));
  glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
  glBindBuffer(GL_COPY_READ_BUFFER, buffer);
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(count) * sizeof(glm::vec4),
                     values.data());
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  return values;
}

std::uint32_t readCounter(GLuint buffer) {
  std::uint32_t value = 0xdeadbeef;
  glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
  glBindBuffer(GL_COPY_READ_BUFFER, buffer);
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sizeof value, &value);
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  return value;
}

GLint bufferSize(GLuint buffer) {
  GLint size = -1;
  glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
  return size;
}

void writeVec4s(GLuint buffer, const std::vector<glm::vec4>& values) {
  glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
  glNamedBufferSubData(buffer, 0, GLsizeiptr(values.size() * sizeof(glm::vec4)), values.data());
}

bool linked(GLuint program) {
  GLint status = GL_FALSE;
  if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status == GL_TRUE;
}

void GLAPIENTRY countGlErrors(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar*,
                              const void* errors) {
  if (type == GL_DEBUG_TYPE_ERROR) ++*static_cast<int*>(const_cast<void*>(errors));
}

// An off-screen colour and depth target with one sample per pixel, so pixels read back exactly.
struct Target {
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
};

Target createTarget(int width, int height) {
  Target target;
  target.width = width;
  target.height = height;
  glCreateTextures(GL_TEXTURE_2D, 1, &target.colour);
  glTextureStorage2D(target.colour, 1, GL_RGBA8, width, height);
  glCreateTextures(GL_TEXTURE_2D, 1, &target.depth);
  glTextureStorage2D(target.depth, 1, GL_DEPTH_COMPONENT24, width, height);
  glCreateFramebuffers(1, &target.framebuffer);
  glNamedFramebufferTexture(target.framebuffer, GL_COLOR_ATTACHMENT0, target.colour, 0);
  glNamedFramebufferTexture(target.framebuffer, GL_DEPTH_ATTACHMENT, target.depth, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, width, height);
  return target;
}

void releaseTarget(Target& target) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &target.framebuffer);
  glDeleteTextures(1, &target.colour);
  glDeleteTextures(1, &target.depth);
  target = Target{};
}

void clearTarget(const glm::vec4& colour, float depth) {
  glClearColor(colour.r, colour.g, colour.b, colour.a);
  glClearDepth(depth);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Colours of a w by h block whose lower left pixel is (x, y), row by row from the bottom.
std::vector<glm::vec4> readPixels(int x, int y, int w, int h) {
  std::vector<glm::vec4> pixels(static_cast<std::size_t>(w * h));
  glReadPixels(x, y, w, h, GL_RGBA, GL_FLOAT, pixels.data());
  return pixels;
}

glm::vec4 pixelAt(int x, int y) { return readPixels(x, y, 1, 1)[0]; }

float depthAt(int x, int y) {
  float depth = -1.0f;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

// The centre of pixel `pixel` in normalised device coordinates, for a target `size` wide.
float ndcOfPixel(int pixel, int size) { return (float(pixel) + 0.5f) / float(size) * 2.0f - 1.0f; }

void expectColour(const glm::vec4& actual, const glm::vec4& expected, const char* what) {
  const float tolerance = 1.5f / 255.0f;
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", component " << c;
  }
}

class ParticleGl : public testing::Test {
 protected:
  void SetUp() override {
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(countGlErrors, &glErrors);
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    // The demo's global state: depth test with GL_LESS, back faces culled.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
  }

  void TearDown() override {
    releaseParticleSystem(system);
    if (target.framebuffer != 0) releaseTarget(target);
    glBindVertexArray(0);
    glUseProgram(0);
    EXPECT_EQ(glErrors, 0) << "GL errors reported through the debug output";
    glDebugMessageCallback(nullptr, nullptr);
  }

  // Buffers seeded at a fixed time, and the probe that counts every invocation as the step's
  // compute program.
  void createWithStepProbe() {
    createParticleBuffersAt(system, 1234567);
    system.computeProgram = buildComputeProgram(TEST_DATA_DIR "/particle_probe.computeshader");
    ASSERT_TRUE(linked(system.computeProgram));
    system.lastCountLocation = glGetUniformLocation(system.computeProgram, "LastCount");
    system.maximumCountLocation = glGetUniformLocation(system.computeProgram, "MaximumCount");
    system.deltaTLocation = glGetUniformLocation(system.computeProgram, "DeltaT");
  }

  // Buffers, and the flat-coloured probe as the draw program; w of a position picks one of
  // the two colours.
  void createWithDrawProbe(const glm::vec4& colour0, const glm::vec4& colour1) {
    createParticleBuffersAt(system, 1234567);
    system.drawProgram = buildShaderProgramWithGeometry(
        TEST_DATA_DIR "/particle_probe.vertexshader", TEST_DATA_DIR "/particle_probe.fragmentshader",
        TEST_DATA_DIR "/particle_probe.geometryshader");
    ASSERT_TRUE(linked(system.drawProgram));
    system.projectionMatrixLocation = glGetUniformLocation(system.drawProgram, "ProjectionMatrix");
    system.modelViewMatrixLocation = glGetUniformLocation(system.drawProgram, "ModelViewMatrix");
    const glm::vec4 colours[2] = {colour0, colour1};
    glProgramUniform4fv(system.drawProgram,
                        glGetUniformLocation(system.drawProgram, "FlakeColours"), 2,
                        &colours[0][0]);
    target = createTarget(64, 64);
  }

  // Puts flakes at the centres of the given pixels of the 64 by 64 target, at device depth z.
  void placeFlakes(int pair, const std::vector<glm::ivec2>& pixels, float z, float colourIndex) {
    std::vector<glm::vec4> positions;
    for (const glm::ivec2& p : pixels) {
      positions.emplace_back(ndcOfPixel(p.x, 64), ndcOfPixel(p.y, 64), z, colourIndex);
    }
    writeVec4s(system.positionBuffers[pair], positions);
  }

  ParticleSystem system;
  Target target;
  int glErrors = 0;
};

// ---------------------------------------------------------------------------------------------
// Seeding

TEST(ParticleSeeding, SixDrawsBecomeOneParticleInFloatArithmetic) {
  struct Case {
    int draws[6];
    glm::vec4 position;
    glm::vec4 velocity;
  };
  const Case cases[] = {
      // The lowest remainders give the low corners of the ranges.
      {{0, 0, 0, 0, 0, 0}, {3.5f, 14.1499996f, -0.5f, 100.0f}, {-1.0f, 0.0f, -1.0f, 0.0f}},
      // The highest remainders give the high corners.
      {{1999, 1999, 1999, 19, 29, 19},
       {4.4994998f, 16.1490002f, 0.499500006f, 100.0f},
       {0.899999976f, 2.9000001f, 0.899999976f, 0.0f}},
      // The first draw of each triple goes to z, the third to x; these remainders round
      // differently in float than in double (double would give x 3.50149989, y 14.1520004).
      {{1000, 2, 3, 5, 12, 15},
       {3.50150013f, 14.1519995f, 0.0f, 100.0f},
       {0.5f, 1.20000005f, -0.5f, 0.0f}},
      // Large draws are reduced by their remainders first.
      {{2147483647, 4001, 123456, 2147483647, 2147483647, 2147483647},
       {4.22800016f, 14.151f, 0.323500007f, 100.0f},
       {-0.300000012f, 0.699999988f, -0.300000012f, 0.0f}},
  };
  for (const Case& c : cases) {
    const Particle particle = particleFromDraws(c.draws);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(particle.position[i], c.position[i]) << "draws from " << c.draws[0] << ", " << i;
      EXPECT_EQ(particle.velocity[i], c.velocity[i]) << "draws from " << c.draws[0] << ", " << i;
    }
  }
}

TEST(ParticleSeeding, EachParticleTakesTheNextSixDrawsOfTheSeededGenerator) {
  std::vector<glm::vec4> positions, velocities;
  seedParticles(77u, positions, velocities);
  ASSERT_EQ(positions.size(), std::size_t(particleCapacity));
  ASSERT_EQ(velocities.size(), std::size_t(particleCapacity));
  std::srand(77u);
  for (std::size_t i = 0; i < 3; ++i) {
    const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
    const int r4 = std::rand(), r5 = std::rand(), r6 = std::rand();
    const int draws[6] = {r1, r2, r3, r4, r5, r6};
    const Particle expected = particleFromDraws(draws);
    EXPECT_EQ(positions[i], expected.position) << "particle " << i;
    EXPECT_EQ(velocities[i], expected.velocity) << "particle " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Programs and buffers

#if GTEST_HAS_DEATH_TEST
// The tests link the library built with assert() enabled: a live count past the buffers'
// capacity stops the step at its check, before any GL call could read past them. The child
// is a fresh run of this program (the driver's threads make a plain fork unsafe).
TEST(ParticleSystemDeathTest, StepWithMoreParticlesThanTheBuffersHoldAborts) {
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  ParticleSystem system;
  system.liveCount = particleCapacity + 1;
  EXPECT_DEATH(stepParticles(system, 0.0f), "Assertion.*capacity");
}
#endif

TEST_F(ParticleGl, ProgramsLinkWithTheirUniformsAndWorkGroupSize) {
  buildParticlePrograms(system);
  ASSERT_TRUE(linked(system.drawProgram));
  ASSERT_TRUE(linked(system.computeProgram));
  for (GLint location : {system.projectionMatrixLocation, system.modelViewMatrixLocation,
                         system.lastCountLocation, system.maximumCountLocation,
                         system.deltaTLocation}) {
    EXPECT_NE(location, -1);
  }
  // The dispatch size is counted in groups of particleWorkGroupSize.
  GLint size[3] = {0, 0, 0};
  glGetProgramiv(system.computeProgram, GL_COMPUTE_WORK_GROUP_SIZE, size);
  EXPECT_EQ(size[0], particleWorkGroupSize);
  EXPECT_EQ(size[1], 1);
  EXPECT_EQ(size[2], 1);
}

TEST_F(ParticleGl, CreatedBuffersHoldTheSeededParticlesAndAZeroCounter) {
  createParticleBuffersAt(system, 1700000000);
  EXPECT_EQ(system.liveCount, particleCapacity);
  EXPECT_EQ(system.currentPair, 0);
  EXPECT_EQ(readCounter(system.counterBuffer), 0u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(bufferSize(system.positionBuffers[k]), 1600000);
    EXPECT_EQ(bufferSize(system.velocityBuffers[k]), 1600000);
  }
  EXPECT_EQ(bufferSize(system.counterBuffer), 4);
  EXPECT_EQ(bufferSize(system.readbackBuffer), 4);

  const std::vector<glm::vec4> positions =
      readVec4s(system.positionBuffers[0], particleCapacity);
  const std::vector<glm::vec4> velocities =
      readVec4s(system.velocityBuffers[0], particleCapacity);
  int outside = 0;
  for (int i = 0; i < particleCapacity; ++i) {
    const glm::vec4 p = positions[std::size_t(i)];
    const glm::vec4 v = velocities[std::size_t(i)];
    const bool positionInRange = p.x >= 3.5f && p.x <= 4.4995f && p.y >= 14.15f &&
                                 p.y <= 16.149f && p.z >= -0.5f && p.z <= 0.4995f && p.w == 100.0f;
    // Velocities take only the values (m - 10) / 10 (x, z) and m / 10 (y) for whole m.
    const float mx = std::round(v.x * 10.0f + 10.0f), my = std::round(v.y * 10.0f),
                mz = std::round(v.z * 10.0f + 10.0f);
    const bool velocityInSet = mx >= 0.0f && mx <= 19.0f && v.x == (mx - 10.0f) / 10.0f &&
                               my >= 0.0f && my <= 29.0f && v.y == my / 10.0f && mz >= 0.0f &&
                               mz <= 19.0f && v.z == (mz - 10.0f) / 10.0f && v.w == 0.0f;
    if (!positionInRange || !velocityInSet) {
      if (++outside <= 5) ADD_FAILURE() << "particle " << i << " p (" << p.x << ", " << p.y
                                        << ", " << p.z << ", " << p.w << ") v (" << v.x << ", "
                                        << v.y << ", " << v.z << ", " << v.w << ")";
    }
  }
  EXPECT_EQ(outside, 0);

  // The buffers hold exactly the particles of the C generator seeded with that time.
  std::vector<glm::vec4> seededPositions, seededVelocities;
  seedParticles(1700000000u, seededPositions, seededVelocities);
  EXPECT_EQ(std::memcmp(positions.data(), seededPositions.data(), 1600000), 0);
  EXPECT_EQ(std::memcmp(velocities.data(), seededVelocities.data(), 1600000), 0);

  // vertexArrays[k] feeds positionBuffers[k], four floats, to attribute 0 and nothing else.
  for (int k = 0; k < 2; ++k) {
    glBindVertexArray(system.vertexArrays[k]);
    GLint enabled = 0, buffer = 0, components = 0, type = 0, otherEnabled = 1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &otherEnabled);
    EXPECT_EQ(enabled, GL_TRUE) << k;
    EXPECT_EQ(GLuint(buffer), system.positionBuffers[k]) << k;
    EXPECT_EQ(components, 4) << k;
    EXPECT_EQ(type, GL_FLOAT) << k;
    EXPECT_EQ(otherEnabled, GL_FALSE) << k;
  }
}

TEST_F(ParticleGl, SeedingsAtTheSameTimeAreIdenticalAndOtherTimesDiffer) {
  ParticleSystem same, other;
  createParticleBuffersAt(system, 1700000000);
  createParticleBuffersAt(same, 1700000000);
  createParticleBuffersAt(other, 1700000001);
  const auto positions = readVec4s(system.positionBuffers[0], particleCapacity);
  const auto velocities = readVec4s(system.velocityBuffers[0], particleCapacity);
  EXPECT_EQ(std::memcmp(positions.data(),
                        readVec4s(same.positionBuffers[0], particleCapacity).data(), 1600000),
            0);
  EXPECT_EQ(std::memcmp(velocities.data(),
                        readVec4s(same.velocityBuffers[0], particleCapacity).data(), 1600000),
            0);
  EXPECT_NE(std::memcmp(positions.data(),
                        readVec4s(other.positionBuffers[0], particleCapacity).data(), 1600000),
            0);
  releaseParticleSystem(same);
  releaseParticleSystem(other);
}

TEST_F(ParticleGl, ReleaseDeletesEveryObjectAndZeroesItsName) {
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 1);
  const ParticleSystem before = system;
  releaseParticleSystem(system);
  for (GLuint buffer : {before.positionBuffers[0], before.positionBuffers[1],
                        before.velocityBuffers[0], before.velocityBuffers[1],
                        before.counterBuffer, before.readbackBuffer}) {
    EXPECT_EQ(glIsBuffer(buffer), GL_FALSE) << buffer;
  }
  EXPECT_EQ(glIsVertexArray(before.vertexArrays[0]), GL_FALSE);
  EXPECT_EQ(glIsVertexArray(before.vertexArrays[1]), GL_FALSE);
  EXPECT_EQ(glIsProgram(before.drawProgram), GL_FALSE);
  EXPECT_EQ(glIsProgram(before.computeProgram), GL_FALSE);
  for (GLuint name : {system.positionBuffers[0], system.positionBuffers[1],
                      system.velocityBuffers[0], system.velocityBuffers[1], system.counterBuffer,
                      system.readbackBuffer, system.vertexArrays[0], system.vertexArrays[1],
                      system.drawProgram, system.computeProgram}) {
    EXPECT_EQ(name, 0u);
  }
  releaseParticleSystem(system);  // a second release is harmless (TearDown checks for errors)
}

// ---------------------------------------------------------------------------------------------
// The step, with a probe that counts every invocation

TEST_F(ParticleGl, StepDispatchesLiveCountOver256PlusOneGroups) {
  createWithStepProbe();
  struct Case {
    int liveCount;
    int groups;
    int countAfter;  // the probe counts 256 per group; the host clamps to the capacity
  };
  const Case cases[] = {
      {0, 1, 256},   {255, 1, 256},   {256, 2, 512},
      {257, 2, 512}, {1000, 4, 1024}, {particleCapacity, 391, particleCapacity},
  };
  for (const Case& c : cases) {
    system.liveCount = c.liveCount;
    stepParticles(system, 0.0f);
    const glm::vec4 record = readVec4s(system.velocityBuffers[system.currentPair], 1)[0];
    EXPECT_EQ(record.x, float(c.groups)) << "liveCount " << c.liveCount;
    EXPECT_EQ(system.liveCount, c.countAfter) << "liveCount " << c.liveCount;
    // The counter is back to 0, so every dispatch counts from 0.
    EXPECT_EQ(readCounter(system.counterBuffer), 0u) << "liveCount " << c.liveCount;
  }
}

TEST_F(ParticleGl, StepReadsTheCurrentPairWritesTheOtherAndPassesItsUniforms) {
  createWithStepProbe();
  // Seeded entry 0 has position w 100 and velocity w 0; each step writes the input's w + 1.
  const float deltas[] = {0.25f, 0.5f, 0.125f};
  const int pairs[] = {1, 0, 1};
  for (int step = 0; step < 3; ++step) {
    const int lastCount = system.liveCount;
    stepParticles(system, deltas[step]);
    ASSERT_EQ(system.currentPair, pairs[step]) << "step " << step;
    const glm::vec4 position = readVec4s(system.positionBuffers[pairs[step]], 1)[0];
    const glm::vec4 velocity = readVec4s(system.velocityBuffers[pairs[step]], 1)[0];
    EXPECT_EQ(position.x, float(lastCount)) << "LastCount, step " << step;
    EXPECT_EQ(position.y, float(particleCapacity)) << "MaximumCount, step " << step;
    EXPECT_EQ(position.z, deltas[step]) << "DeltaT, step " << step;
    EXPECT_EQ(position.w, 101.0f + float(step)) << "positions 0 -> 2, step " << step;
    EXPECT_EQ(velocity.w, 1.0f + float(step)) << "velocities 1 -> 3, step " << step;
  }
  // The pair that was current before the last step keeps what the step before wrote.
  EXPECT_EQ(readVec4s(system.positionBuffers[0], 1)[0].w, 102.0f);
}

// The step's GPU-side ordering, recorded on the way to the driver: llvmpipe runs every
// command in order and would forgive a missing barrier bit, GPU drivers do not.
std::vector<std::string> stepCalls;
PFNGLDISPATCHCOMPUTEPROC realDispatchCompute = nullptr;
PFNGLMEMORYBARRIERPROC realMemoryBarrier = nullptr;
PFNGLCOPYBUFFERSUBDATAPROC realCopyBufferSubData = nullptr;
PFNGLMAPBUFFERRANGEPROC realMapBufferRange = nullptr;

void GLAPIENTRY recordDispatchCompute(GLuint x, GLuint y, GLuint z) {
  stepCalls.push_back("dispatch");
  realDispatchCompute(x, y, z);
}
void GLAPIENTRY recordMemoryBarrier(GLbitfield barriers) {
  std::string call = "barrier";
  const std::pair<GLbitfield, const char*> bits[] = {
      {GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, "vertex-attrib"},
      {GL_SHADER_STORAGE_BARRIER_BIT, "shader-storage"},
      {GL_ATOMIC_COUNTER_BARRIER_BIT, "atomic-counter"},
      {GL_BUFFER_UPDATE_BARRIER_BIT, "buffer-update"}};
  for (const auto& [bit, name] : bits) {
    if (barriers & bit) call += std::string(" ") + name;
  }
  if (barriers & ~GLbitfield(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT |
                             GL_ATOMIC_COUNTER_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT))
    call += " other";
  stepCalls.push_back(call);
  realMemoryBarrier(barriers);
}
void GLAPIENTRY recordCopyBufferSubData(GLenum read, GLenum write, GLintptr readOffset,
                                        GLintptr writeOffset, GLsizeiptr size) {
  stepCalls.push_back(read == GL_ATOMIC_COUNTER_BUFFER ? "copy counter out" : "copy counter in");
  realCopyBufferSubData(read, write, readOffset, writeOffset, size);
}
void* GLAPIENTRY recordMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length,
                                      GLbitfield access) {
  stepCalls.push_back("map");
  return realMapBufferRange(target, offset, length, access);
}

TEST_F(ParticleGl, StepOrdersTheShaderWritesBeforeEveryReaderOfThem) {
  createWithStepProbe();
  realDispatchCompute = glDispatchCompute;
  realMemoryBarrier = glMemoryBarrier;
  realCopyBufferSubData = glCopyBufferSubData;
  realMapBufferRange = glMapBufferRange;
  glDispatchCompute = recordDispatchCompute;
  glMemoryBarrier = recordMemoryBarrier;
  glCopyBufferSubData = recordCopyBufferSubData;
  glMapBufferRange = recordMapBufferRange;
  stepCalls.clear();
  const int pairBefore = system.currentPair;
  const int countBefore = system.liveCount;
  stepParticles(system, 0.1f);
  glDispatchCompute = realDispatchCompute;
  glMemoryBarrier = realMemoryBarrier;
  glCopyBufferSubData = realCopyBufferSubData;
  glMapBufferRange = realMapBufferRange;

  // The counter, written by atomics, is next read by a buffer copy; the pair just written is
  // next read as vertex data by the draw and as shader storage by the following dispatch.
  const std::vector<std::string> expected = {
      "dispatch",
      "barrier atomic-counter buffer-update",
      "copy counter out",
      "map",
      "copy counter in",
      "barrier vertex-attrib shader-storage",
  };
  EXPECT_EQ(stepCalls, expected);

  // What GL shows of the same step: the read-back buffer unmapped and zeroed, the counter
  // back at 0, the current pair bound for reading and the other for writing, the counter at
  // its binding, and the step's uniforms as the program holds them.
  GLint mapped = GL_TRUE;
  glGetNamedBufferParameteriv(system.readbackBuffer, GL_BUFFER_MAPPED, &mapped);
  EXPECT_EQ(mapped, GL_FALSE);
  EXPECT_EQ(readCounter(system.readbackBuffer), 0u);
  EXPECT_EQ(readCounter(system.counterBuffer), 0u);
  const int pairAfter = 1 - pairBefore;
  EXPECT_EQ(system.currentPair, pairAfter);
  const GLuint bound[4] = {system.positionBuffers[pairBefore], system.velocityBuffers[pairBefore],
                           system.positionBuffers[pairAfter], system.velocityBuffers[pairAfter]};
  for (GLuint binding = 0; binding < 4; ++binding) {
    GLint name = -1;
    glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, binding, &name);
    EXPECT_EQ(GLuint(name), bound[binding]) << "storage binding " << binding;
  }
  GLint counter = -1;
  glGetIntegeri_v(GL_ATOMIC_COUNTER_BUFFER_BINDING, 4, &counter);
  EXPECT_EQ(GLuint(counter), system.counterBuffer);
  GLuint lastCount = 0, maximumCount = 0;
  GLfloat deltaT = 0.0f;
  glGetUniformuiv(system.computeProgram, system.lastCountLocation, &lastCount);
  glGetUniformuiv(system.computeProgram, system.maximumCountLocation, &maximumCount);
  glGetUniformfv(system.computeProgram, system.deltaTLocation, &deltaT);
  EXPECT_EQ(lastCount, GLuint(countBefore));
  EXPECT_EQ(maximumCount, GLuint(particleCapacity));
  EXPECT_EQ(deltaT, 0.1f);
}

TEST_F(ParticleGl, UnmappableReadbackKeepsTheCountAndStillClearsTheCounter) {
  createWithStepProbe();
  system.liveCount = 300;
  // A buffer that is already mapped cannot be mapped again: the step's map returns null.
  ASSERT_NE(glMapNamedBufferRange(system.readbackBuffer, 0, 4, GL_MAP_READ_BIT), nullptr);
  stepParticles(system, 0.0f);
  EXPECT_GT(glErrors, 0) << "the failed map is reported through the debug output";
  glErrors = 0;
  EXPECT_EQ(system.liveCount, 300);
  EXPECT_EQ(system.currentPair, 1);
  EXPECT_EQ(readCounter(system.counterBuffer), 0u);
  glUnmapNamedBuffer(system.readbackBuffer);

  // The next step counts from 0 again: two groups give 512, not 512 more.
  stepParticles(system, 0.0f);
  EXPECT_EQ(system.liveCount, 512);
}

// ---------------------------------------------------------------------------------------------
// The step, with the NewParticle compute program

TEST_F(ParticleGl, SnowStaysInsideTheGlobeAndKeepsFalling) {
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 1700000000);
  const std::vector<glm::vec4> seeded = readVec4s(system.positionBuffers[0], particleCapacity);
  // Fifteen seconds outlive every seeded flake; a five-second frame must not throw any out.
  for (int step = 0; step < 150; ++step) stepParticles(system, 0.1f);
  stepParticles(system, 5.0f);

  ASSERT_EQ(system.liveCount, particleCapacity);
  EXPECT_EQ(readCounter(system.counterBuffer), 0u);
  const auto positions = readVec4s(system.positionBuffers[system.currentPair], particleCapacity);
  const auto velocities = readVec4s(system.velocityBuffers[system.currentPair], particleCapacity);
  int escaped = 0, moved = 0, inUpperCap = 0;
  float meanFall = 0.0f;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const glm::vec4 p = positions[i];
    const glm::vec4 v = velocities[i];
    const bool inside = glm::length(glm::vec3(p) - globeCentre) <= globeRadius + 1e-4f &&
                        p.y > globeFloor && p.w > 0.0f && p.w <= 100.0f && v.w == 0.0f &&
                        std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    if (!inside && ++escaped <= 5) {
      ADD_FAILURE() << "flake " << i << " at (" << p.x << ", " << p.y << ", " << p.z << ", "
                    << p.w << ")";
    }
    if (p != seeded[i]) ++moved;
    if (p.y > 15.65f) ++inUpperCap;
    meanFall -= v.y / float(particleCapacity);
  }
  EXPECT_EQ(escaped, 0);
  EXPECT_EQ(moved, particleCapacity);
  // New flakes keep coming at the top, and the snow falls.
  EXPECT_GT(inUpperCap, particleCapacity / 20);
  EXPECT_GT(meanFall, 0.05f);
}

TEST_F(ParticleGl, SnowIsTheSameWhateverOrderTheFlakesTakeTheirSlotsIn) {
  // The counter hands out slots in whatever order the invocations run, which changes from run
  // to run; the same flakes given in reverse order stand for that. Where the snow falls, and
  // where a flake that reached the floor starts again, must not depend on it.
  // One step first: a seeded flake takes its share from its seeded place, which is the same
  // on every run; from then on the flake carries its share itself.
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 1700000000);
  stepParticles(system, 0.1f);
  const int stepped = system.currentPair;
  const std::vector<glm::vec4> positions =
      readVec4s(system.positionBuffers[stepped], system.liveCount);
  const std::vector<glm::vec4> velocities =
      readVec4s(system.velocityBuffers[stepped], system.liveCount);
  auto snowAfterSteps = [&](bool reversed) {
    std::vector<glm::vec4> p = positions, v = velocities;
    if (reversed) {
      std::reverse(p.begin(), p.end());
      std::reverse(v.begin(), v.end());
    }
    writeVec4s(system.positionBuffers[0], p);
    writeVec4s(system.velocityBuffers[0], v);
    system.currentPair = 0;
    system.liveCount = int(p.size());
    for (int step = 0; step < 19; ++step) stepParticles(system, 0.1f);
    p = readVec4s(system.positionBuffers[system.currentPair], system.liveCount);
    v = readVec4s(system.velocityBuffers[system.currentPair], system.liveCount);
    std::vector<std::array<float, 8>> flakes;
    for (std::size_t i = 0; i < p.size(); ++i)
      flakes.push_back({p[i].x, p[i].y, p[i].z, p[i].w, v[i].x, v[i].y, v[i].z, v[i].w});
    std::sort(flakes.begin(), flakes.end());
    return flakes;
  };
  const auto inOrder = snowAfterSteps(false);
  const auto inReverse = snowAfterSteps(true);
  // Two seconds in, the lowest flakes have reached the floor and started again at the top:
  // their life was drawn anew instead of running down from 100 to 80.
  const auto respawned = std::count_if(inOrder.begin(), inOrder.end(), [](const auto& flake) {
    return std::abs(flake[3] - 80.0f) > 0.01f;
  });
  EXPECT_GT(respawned, particleCapacity / 100);
  ASSERT_EQ(inOrder.size(), inReverse.size());
  EXPECT_TRUE(inOrder == inReverse) << "the snow depends on the order of the slots";
}

TEST_F(ParticleGl, SnowStepTouchesOnlyTheLiveFlakes) {
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 1700000000);
  const glm::vec4 untouched(-7.0f);
  for (int liveCount : {0, 1000, 256}) {
    const int output = 1 - system.currentPair;
    glClearNamedBufferData(system.positionBuffers[output], GL_RGBA32F, GL_RGBA, GL_FLOAT,
                           &untouched[0]);
    system.liveCount = liveCount;
    stepParticles(system, 0.016f);
    EXPECT_EQ(system.liveCount, liveCount);
    // The dispatch runs whole groups past the live flakes; those invocations write nothing.
    const auto positions = readVec4s(system.positionBuffers[output], liveCount + 512);
    for (int i = 0; i < liveCount + 512; ++i) {
      const glm::vec4 p = positions[std::size_t(i)];
      if (i < liveCount) {
        EXPECT_LE(glm::length(glm::vec3(p) - globeCentre), globeRadius + 1e-4f) << i;
      } else {
        ASSERT_EQ(p, untouched) << "entry " << i << " past " << liveCount << " live flakes";
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing, with a probe that draws flat squares of a chosen colour

TEST_F(ParticleGl, FlakesCombineWithTheImageByPerComponentMaximum) {
  struct Case {
    glm::vec4 background;
    glm::vec4 flake;
    glm::vec4 expected;
  };
  const Case cases[] = {
      // Darker in every component: the pixel is left as it was.
      {{0.6f, 0.5f, 0.4f, 0.8f}, {0.2f, 0.1f, 0.3f, 0.5f}, {0.6f, 0.5f, 0.4f, 0.8f}},
      // Brighter in some components: only those rise.
      {{0.6f, 0.1f, 0.4f, 0.2f}, {0.2f, 0.9f, 0.3f, 0.7f}, {0.6f, 0.9f, 0.4f, 0.7f}},
      // Brighter everywhere: the flake's colour.
      {{0.0f, 0.0f, 0.4f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
  };
  createWithDrawProbe(glm::vec4(0.0f), glm::vec4(0.0f));
  placeFlakes(0, {{20, 30}}, 0.0f, 0.0f);
  system.liveCount = 1;
  const GLint colours = glGetUniformLocation(system.drawProgram, "FlakeColours");
  for (const Case& c : cases) {
    glProgramUniform4fv(system.drawProgram, colours, 1, &c.flake[0]);
    clearTarget(c.background, 1.0f);
    drawParticles(system, glm::mat4(1.0f), glm::mat4(1.0f));
    expectColour(pixelAt(20, 30), c.expected, "under the flake");
    expectColour(pixelAt(40, 30), c.background, "beside the flake");
  }
}

TEST_F(ParticleGl, SceneInFrontHidesAFlakeAndFlakesNeverHideEachOther) {
  const glm::vec4 red(1.0f, 0.0f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
  const glm::vec4 background(0.1f, 0.1f, 0.1f, 1.0f);
  createWithDrawProbe(red, green);
  // At (40, 20) a near red flake is drawn before a far green one; at (40, 44) a far red flake
  // before a near green one; at (12, 30), on the left half, a red flake lies behind the scene.
  const std::vector<glm::vec4> flakes = {
      {ndcOfPixel(40, 64), ndcOfPixel(20, 64), -0.5f, 0.0f},
      {ndcOfPixel(40, 64), ndcOfPixel(20, 64), 0.5f, 1.0f},
      {ndcOfPixel(40, 64), ndcOfPixel(44, 64), 0.5f, 0.0f},
      {ndcOfPixel(40, 64), ndcOfPixel(44, 64), -0.5f, 1.0f},
      {ndcOfPixel(12, 64), ndcOfPixel(30, 64), 0.0f, 0.0f},
  };
  writeVec4s(system.positionBuffers[0], flakes);
  system.liveCount = int(flakes.size());

  // The scene left depth 0.25 on the left half (in front of every flake), 1.0 on the right.
  clearTarget(background, 1.0f);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 32, 64);
  glClearDepth(0.25);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  drawParticles(system, glm::mat4(1.0f), glm::mat4(1.0f));
  expectColour(pixelAt(12, 30), background, "flake behind the scene");
  const glm::vec4 both(1.0f, 1.0f, background.b, 1.0f);
  expectColour(pixelAt(40, 20), both, "near flake drawn before a far one");
  expectColour(pixelAt(40, 44), both, "far flake drawn before a near one");
  // Depth writes were off: the depth buffer is as the scene left it.
  EXPECT_EQ(depthAt(40, 20), 1.0f);
  EXPECT_NEAR(depthAt(12, 30), 0.25f, 1e-6f);
}

TEST_F(ParticleGl, DrawsLiveCountFlakesOfTheCurrentPair) {
  const glm::vec4 white(1.0f), background(0.0f, 0.0f, 0.4f, 0.0f);
  createWithDrawProbe(white, white);
  placeFlakes(0, {{10, 10}, {10, 30}, {10, 50}}, 0.0f, 0.0f);
  placeFlakes(1, {{50, 10}, {50, 30}, {50, 50}}, 0.0f, 0.0f);
  struct Case {
    int pair;
    int liveCount;
  };
  const Case cases[] = {{0, 0}, {0, 1}, {0, 3}, {1, 1}, {1, 2}};
  GLuint query = 0;
  glGenQueries(1, &query);
  for (const Case& c : cases) {
    system.currentPair = c.pair;
    system.liveCount = c.liveCount;
    clearTarget(background, 1.0f);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    drawParticles(system, glm::mat4(1.0f), glm::mat4(1.0f));
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    EXPECT_EQ(primitives, GLuint(2 * c.liveCount)) << "pair " << c.pair << ", " << c.liveCount;
    for (int pair = 0; pair < 2; ++pair) {
      for (int i = 0; i < 3; ++i) {
        const bool drawn = pair == c.pair && i < c.liveCount;
        expectColour(pixelAt(pair == 0 ? 10 : 50, 10 + 20 * i), drawn ? white : background,
                     drawn ? "live flake" : "no live flake");
      }
    }
  }
  glDeleteQueries(1, &query);
}

TEST_F(ParticleGl, AfterTheDrawBlendingIsOffAndDepthIsWrittenAgain) {
  createWithDrawProbe(glm::vec4(1.0f), glm::vec4(1.0f));
  placeFlakes(0, {{20, 20}}, 0.0f, 0.0f);
  system.liveCount = 1;
  clearTarget(glm::vec4(0.0f), 1.0f);
  drawParticles(system, glm::mat4(1.0f), glm::mat4(1.0f));

  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
  GLint program = -1, vertexArray = -1, equation = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(vertexArray, 0);
  EXPECT_EQ(equation, GL_MAX);  // left as the particles set it; blending is off anyway

  // A later scene draw writes depth: a depth clear now takes effect.
  glClearDepth(0.3);
  glClear(GL_DEPTH_BUFFER_BIT);
  EXPECT_NEAR(depthAt(20, 20), 0.3f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Drawing, with the NewParticle draw program

TEST_F(ParticleGl, FlakesAreSmallSoftSpritesFacingTheCamera) {
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 1);
  target = createTarget(1920, 1080);
  const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.1f, 100.0f);
  const glm::vec3 flake(4.0f, 15.0f, 0.0f);
  struct Case {
    const char* what;
    glm::vec3 fromFlake;  // eye = flake + fromFlake
    glm::vec3 up;
    float life;
    float leastPeak, mostPeak;  // brightest red found
    int leastLit, mostLit;      // pixels brighter than 0.05
  };
  const Case cases[] = {
      {"front", {0, 0, 4}, {0, 1, 0}, 100.0f, 0.8f, 1.0f, 4, 25},
      {"back", {0, 0, -4}, {0, 1, 0}, 100.0f, 0.8f, 1.0f, 4, 25},
      {"side", {4, 0, 0}, {0, 1, 0}, 100.0f, 0.8f, 1.0f, 4, 25},
      {"above", {0, 4, 0}, {0, 0, -1}, 100.0f, 0.8f, 1.0f, 4, 25},
      {"below", {0, -4, 0}, {0, 0, 1}, 100.0f, 0.8f, 1.0f, 4, 25},
      // Close to the eye a flake stays a few pixels wide; far away it still covers one (this
      // flake, the first seeded, has the smallest share: it is kept when far flakes thin out).
      {"near", {0, 0, 0.3f}, {0, 1, 0}, 100.0f, 0.8f, 1.0f, 4, 25},
      {"far", {0, 0, 12}, {0, 1, 0}, 100.0f, 0.3f, 1.0f, 1, 16},
      // A flake at the end of its life fades out.
      {"fading", {0, 0, 4}, {0, 1, 0}, 5.0f, 0.3f, 0.6f, 1, 25},
      {"gone", {0, 0, 4}, {0, 1, 0}, 0.0f, 0.0f, 0.0f, 0, 0},
  };
  system.liveCount = 1;
  for (const Case& c : cases) {
    writeVec4s(system.positionBuffers[0], {glm::vec4(flake, c.life)});
    clearTarget(glm::vec4(0.0f), 1.0f);
    drawParticles(system, glm::lookAt(flake + c.fromFlake, flake, c.up), projection);
    // The flake lies on the centre of the target, between pixels 959/960 and 539/540.
    const std::vector<glm::vec4> block = readPixels(944, 524, 32, 32);
    float peak = 0.0f;
    int lit = 0;
    for (const glm::vec4& pixel : block) {
      peak = std::max(peak, pixel.r);
      if (pixel.r > 0.05f) ++lit;
    }
    EXPECT_GE(peak, c.leastPeak) << c.what;
    EXPECT_LE(peak, c.mostPeak) << c.what;
    EXPECT_GE(lit, c.leastLit) << c.what;
    EXPECT_LE(lit, c.mostLit) << c.what;
  }
}

// The hash both NewParticle shaders use for a seeded flake's share.
std::uint32_t shareHash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

std::uint32_t lowShareBits(float life) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &life, sizeof bits);
  return bits & 0xFFu;
}

// How many flakes carry each of the 256 shares.
std::vector<int> shareHistogram(const std::vector<glm::vec4>& positions) {
  std::vector<int> histogram(256, 0);
  for (const glm::vec4& p : positions) ++histogram[lowShareBits(p.w)];
  return histogram;
}

TEST_F(ParticleGl, EveryFlakeKeepsItsShareThroughTheSteps) {
  // Seeded flakes take their share from their seeded index; the steps then carry it along in
  // the low bits of the life while the flakes change places in the buffers. A share lost or
  // redrawn would make far snow flicker.
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 1700000000);
  std::vector<int> seeded(256, 0);
  for (std::uint32_t i = 0; i < std::uint32_t(particleCapacity); ++i) {
    ++seeded[shareHash(i) & 0xFFu];
  }

  for (int step = 1; step <= 3; ++step) {
    // Long steps, so that many flakes run out of life and start again.
    stepParticles(system, 0.1f);
    ASSERT_EQ(system.liveCount, particleCapacity);
    const auto positions = readVec4s(system.positionBuffers[system.currentPair], particleCapacity);
    EXPECT_EQ(shareHistogram(positions), seeded) << "after step " << step;
    for (const glm::vec4& p : positions) {
      ASSERT_TRUE(p.w > 0.0f && p.w < 100.0f) << "life " << p.w << " after step " << step;
    }
  }
}

TEST_F(ParticleGl, FarFlakesThinToTheirTrueCoverageAndFlakesOffScreenEmitNothing) {
  buildParticlePrograms(system);
  createParticleBuffersAt(system, 1);
  target = createTarget(1920, 1080);
  const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.1f, 100.0f);
  const float tanHalf = std::tan(glm::radians(22.5f));
  constexpr int side = 64;  // a side x side grid of seeded flakes facing the camera

  // The share of enlarged flakes drawn: (true radius / drawn radius)^2, the drawn radius being
  // one pixel of the 1080-line target at that distance.
  constexpr float flakeRadius = 0.004f;  // world units, as the geometry stage has it
  const auto trueShare = [&](float distance) {
    const float onePixel = distance * tanHalf / 540.0f;
    return std::min(1.0f, (flakeRadius / onePixel) * (flakeRadius / onePixel));
  };
  struct Case {
    const char* what;
    float distance;
    float spread;  // of the grid, as a share of the view's half-width and half-height
    float leastShare, mostShare;  // of the flakes that emit a triangle
  };
  const Case cases[] = {
      {"near: true size, all drawn", 4.0f, 0.9f, 1.0f, 1.0f},
      {"middle", 15.0f, 0.9f, 0.9f * trueShare(15.0f), 1.25f * trueShare(15.0f)},
      {"far", 40.0f, 0.9f, 0.9f * trueShare(40.0f), 1.25f * trueShare(40.0f)},
      {"all beside the view", 4.0f, 3.0f, 0.0f, 0.0f},
  };
  GLuint query = 0;
  glGenQueries(1, &query);
  for (const Case& c : cases) {
    std::vector<glm::vec4> flakes;
    const float halfHeight = c.distance * tanHalf;
    for (int row = 0; row < side; ++row) {
      for (int column = 0; column < side; ++column) {
        const float u = (float(column) + 0.5f) / side * 2.0f - 1.0f;
        const float v = (float(row) + 0.5f) / side * 2.0f - 1.0f;
        float x = u * c.spread * halfHeight * 4.0f / 3.0f, y = v * c.spread * halfHeight;
        // Beside the view: every flake pushed out past the nearer side edge.
        if (c.spread > 1.0f) x = (x < 0.0f ? -1.0f : 1.0f) * (halfHeight * 4.0f / 3.0f * 1.1f) + x;
        flakes.emplace_back(x, y, -c.distance, 100.0f);
      }
    }
    writeVec4s(system.positionBuffers[0], flakes);
    system.liveCount = int(flakes.size());
    clearTarget(glm::vec4(0.0f), 1.0f);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    drawParticles(system, glm::mat4(1.0f), projection);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    const float drawn = float(primitives) / float(flakes.size());
    EXPECT_GE(drawn, c.leastShare) << c.what;
    EXPECT_LE(drawn, c.mostShare) << c.what;
  }
  glDeleteQueries(1, &query);
}

}  // namespace
