// GPU snow: particle storage and seeding, the compute step, and the max-blended sprite draw.
#include "particle_system.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "load_failures.h"
#include "shader_program.h"

namespace {

// Six draws per particle; the remainders become floats before any arithmetic.
float drawn(int draw, int modulus) { return float(draw % modulus); }

// A particle buffer of `capacity` vec4.
GLuint createStorageBuffer(int capacity) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
  glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(capacity) * GLsizeiptr(sizeof(glm::vec4)),
               nullptr, GL_DYNAMIC_DRAW);
  return buffer;
}

void uploadStorage(GLuint buffer, const std::vector<glm::vec4>& values, int count,
                   [[maybe_unused]] int capacity) {
  // The range lies inside the buffer, made at full capacity, and inside the source array.
  assert(count >= 0 && count <= capacity && std::size_t(count) <= values.size());
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
  glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(count) * sizeof(glm::vec4),
                  values.data());
}

void deleteBuffer(GLuint& buffer) {
  if (buffer != 0) glDeleteBuffers(1, &buffer);
  buffer = 0;
}

void deleteProgram(GLuint& program) {
  if (program != 0) glDeleteProgram(program);
  program = 0;
}

}  // namespace

Particle particleFromDraws(const int draws[6]) {
  Particle particle;
  particle.position = glm::vec4((drawn(draws[2], 2000) - 1000.0f) / 2000.0f + 4.0f,
                                (drawn(draws[1], 2000) - 1000.0f) / 1000.0f + 15.15f,
                                (drawn(draws[0], 2000) - 1000.0f) / 2000.0f, 100.0f);
  particle.velocity = glm::vec4((drawn(draws[5], 20) - 10.0f) / 10.0f,
                                drawn(draws[4], 30) / 10.0f,
                                (drawn(draws[3], 20) - 10.0f) / 10.0f, 0.0f);
  return particle;
}

void seedParticles(unsigned seed, std::vector<glm::vec4>& positions,
                   std::vector<glm::vec4>& velocities, int count) {
  assert(count >= 0);
  positions.clear();
  velocities.clear();
  positions.reserve(std::size_t(count));
  velocities.reserve(std::size_t(count));
  std::srand(seed);
  for (int i = 0; i < count; ++i) {
    // Drawn one after another, in the order particleFromDraws expects.
    int draws[6];
    for (int& draw : draws) draw = std::rand();
    const Particle particle = particleFromDraws(draws);
    positions.push_back(particle.position);
    velocities.push_back(particle.velocity);
  }
}

void buildParticlePrograms(ParticleSystem& system, LoadFailures* failures) {
  const std::size_t failuresBefore = failures != nullptr ? failures->size() : 0;
  system.drawProgram = buildShaderProgramWithGeometry("shader/NewParticle.vertexshader",
                                                      "shader/NewParticle.fragmentshader",
                                                      "shader/NewParticle.geometryshader", failures);
  if (failures == nullptr || failures->size() == failuresBefore) {
    system.projectionMatrixLocation = glGetUniformLocation(system.drawProgram, "ProjectionMatrix");
    system.modelViewMatrixLocation = glGetUniformLocation(system.drawProgram, "ModelViewMatrix");
  }
  const char* const computePath = "shader/NewParticle.computeshader";
  const std::string computeFileProblem = fileProblem(computePath);
  if (!computeFileProblem.empty()) addLoadFailure(failures, computePath, computeFileProblem);
  const unsigned long long errorsBefore = glErrorsReported();
  system.computeProgram = buildComputeProgram(computePath);
  // The compute builder asks the driver for no status. A missing file, or an error the driver
  // reported while building, tells that the program may not have linked: the driver is then
  // asked, before any uniform is (asking an unlinked program is an error of its own).
  if (!computeFileProblem.empty()) return;
  if (glErrorsReported() != errorsBefore) {
    const std::string reason = describeComputeFailure(system.computeProgram, computePath);
    if (!reason.empty()) {
      if (failures != nullptr) failures->push_back(reason);
      return;
    }
  }
  system.lastCountLocation = glGetUniformLocation(system.computeProgram, "LastCount");
  system.maximumCountLocation = glGetUniformLocation(system.computeProgram, "MaximumCount");
  system.deltaTLocation = glGetUniformLocation(system.computeProgram, "DeltaT");
  // Where the driver reports nothing, the uniforms tell: the step's shader uses all three, so
  // none found means a program that did not link. Only then is the driver asked why.
  if (failures != nullptr && system.lastCountLocation < 0 && system.maximumCountLocation < 0 &&
      system.deltaTLocation < 0) {
    const std::string reason = describeComputeFailure(system.computeProgram, computePath);
    failures->push_back(!reason.empty() ? reason
                                        : std::string(computePath) +
                                              ": uses none of LastCount, MaximumCount, DeltaT");
  }
}

void createParticleBuffers(ParticleSystem& system) {
  createParticleBuffersAt(system, std::time(nullptr));
}

void createParticleBuffersAt(ParticleSystem& system, std::time_t calendarTime, int capacity) {
  assert(capacity >= 1);
  system.capacity = capacity;
  glBindVertexArray(0);
  system.positionBuffers[0] = createStorageBuffer(capacity);
  system.velocityBuffers[0] = createStorageBuffer(capacity);
  system.positionBuffers[1] = createStorageBuffer(capacity);
  system.velocityBuffers[1] = createStorageBuffer(capacity);

  std::vector<glm::vec4> positions;
  std::vector<glm::vec4> velocities;
  seedParticles(static_cast<unsigned>(calendarTime), positions, velocities, capacity);
  system.liveCount = int(positions.size());
  system.currentPair = 0;

  // Pair 1 stays undefined until the first step writes it.
  uploadStorage(system.positionBuffers[0], positions, system.liveCount, capacity);
  uploadStorage(system.velocityBuffers[0], velocities, system.liveCount, capacity);

  const std::uint32_t zero = 0;
  glGenBuffers(1, &system.counterBuffer);
  glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, system.counterBuffer);
  glBufferData(GL_ATOMIC_COUNTER_BUFFER, sizeof zero, nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof zero, &zero);
  glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);

  glGenBuffers(1, &system.readbackBuffer);
  glBindBuffer(GL_COPY_WRITE_BUFFER, system.readbackBuffer);
  glBufferData(GL_COPY_WRITE_BUFFER, sizeof zero, nullptr, GL_DYNAMIC_READ);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);

  // Only positions are drawn; the velocity buffers feed no vertex array.
  glGenVertexArrays(2, system.vertexArrays);
  for (int k = 0; k < 2; ++k) {
    glBindVertexArray(system.vertexArrays[k]);
    glBindBuffer(GL_ARRAY_BUFFER, system.positionBuffers[k]);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
}

void stepParticles(ParticleSystem& system, float deltaT) {
  assert(system.liveCount >= 0 && system.liveCount <= system.capacity);
  assert(system.currentPair == 0 || system.currentPair == 1);
  glUseProgram(system.computeProgram);
  glUniform1ui(system.lastCountLocation, GLuint(system.liveCount));
  glUniform1ui(system.maximumCountLocation, GLuint(system.capacity));
  glUniform1f(system.deltaTLocation, deltaT);

  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, system.positionBuffers[system.currentPair]);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, system.velocityBuffers[system.currentPair]);
  // The flip is stored at once: the next frame draws the pair this step writes.
  system.currentPair = system.currentPair == 0 ? 1 : 0;
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, system.positionBuffers[system.currentPair]);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, system.velocityBuffers[system.currentPair]);
  glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 4, system.counterBuffer);

  // Always at least one group; a multiple of 256 gets one whole extra group.
  glDispatchCompute(GLuint(system.liveCount / particleWorkGroupSize + 1), 1, 1);
  // The counter was written by the shader's atomics and is next read by a buffer copy (or
  // cleared): both kinds of access need their bit for the shader's writes to be visible.
  glMemoryBarrier(GL_ATOMIC_COUNTER_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);

  glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, system.counterBuffer);
  glBindBuffer(GL_COPY_WRITE_BUFFER, system.readbackBuffer);
  glCopyBufferSubData(GL_ATOMIC_COUNTER_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, 4);

  // The one CPU-GPU meeting of the frame: the map waits for the dispatch and the copy.
  void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, 4, GL_MAP_READ_BIT | GL_MAP_WRITE_BIT);
  if (mapped != nullptr) {
    std::uint32_t count = 0;
    std::memcpy(&count, mapped, sizeof count);
    const std::uint32_t zero = 0;
    std::memcpy(mapped, &zero, sizeof zero);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    // A faulty program could count past the buffers; the next draw and dispatch must not
    // read beyond them.
    system.liveCount = int(std::min<std::uint32_t>(count, std::uint32_t(system.capacity)));
    glCopyBufferSubData(GL_COPY_WRITE_BUFFER, GL_ATOMIC_COUNTER_BUFFER, 0, 0, 4);
  } else {
    // The debug output has reported why; keep the previous count, and still return the
    // counter to 0 for the next dispatch (the read-back copy was not zeroed).
    const std::uint32_t zero = 0;
    glClearBufferSubData(GL_ATOMIC_COUNTER_BUFFER, GL_R32UI, 0, 4, GL_RED_INTEGER,
                         GL_UNSIGNED_INT, &zero);
  }
  // The pair just written is read next as vertex data by the draw and as shader storage by
  // the following step's dispatch.
  glMemoryBarrier(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
}

void beginParticleBlending() {
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  // Under GL_MAX the factors are not applied: each component keeps the larger value.
  glBlendFunc(GL_SRC_COLOR, GL_SRC_COLOR);
  glBlendEquation(GL_MAX);
}

void endParticleBlending() {
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void drawParticles(const ParticleSystem& system, const glm::mat4& viewMatrix,
                   const glm::mat4& projectionMatrix) {
  // The draw reads liveCount entries of the current pair's position buffer.
  assert(system.liveCount >= 0 && system.liveCount <= system.capacity);
  assert(system.currentPair == 0 || system.currentPair == 1);
  beginParticleBlending();
  glUseProgram(system.drawProgram);
  // Positions are world coordinates: the model matrix is the identity.
  const glm::mat4 modelMatrix(1.0f);
  const glm::mat4 modelViewMatrix = viewMatrix * modelMatrix;
  glUniformMatrix4fv(system.projectionMatrixLocation, 1, GL_FALSE, &projectionMatrix[0][0]);
  glUniformMatrix4fv(system.modelViewMatrixLocation, 1, GL_FALSE, &modelViewMatrix[0][0]);
  glBindVertexArray(system.vertexArrays[system.currentPair]);
  glDrawArrays(GL_POINTS, 0, system.liveCount);
  glBindVertexArray(0);
  glUseProgram(0);
  endParticleBlending();
}

namespace {

// The draw program with the flake's radius and its largest size on screen scaled by a uniform.
void buildSizedDrawProgram(ParticleSystem& system) {
  std::string geometry = readShaderSourceLines("shader/NewParticle.geometryshader");
  const struct {
    const char* from;
    const char* to;
  } patches[] = {
      {"#version 450 core\n", "#version 450 core\nuniform float flakeSizeScale;\n"},
      {"const float flakeRadius = 0.004;", "#define flakeRadius (0.004 * flakeSizeScale)"},
      {"const float largestScreenRadius = 2.0 / 540.0;",
       "#define largestScreenRadius (2.0 / 540.0 * flakeSizeScale)"},
  };
  for (const auto& patch : patches) {
    if (!patchShaderSource(geometry, patch.from, patch.to)) {
      std::fprintf(stderr, "room_demo: the flakes' geometry shader lacks '%s'\n", patch.from);
    }
  }
  system.sizedDrawProgram = buildProgramFromText(
      {{GL_VERTEX_SHADER, readShaderSourceLines("shader/NewParticle.vertexshader")},
       {GL_FRAGMENT_SHADER, readShaderSourceLines("shader/NewParticle.fragmentshader")},
       {GL_GEOMETRY_SHADER, geometry}},
      "the sized flakes' program");
  system.sizedProjectionLocation = glGetUniformLocation(system.sizedDrawProgram, "ProjectionMatrix");
  system.sizedModelViewLocation = glGetUniformLocation(system.sizedDrawProgram, "ModelViewMatrix");
  system.sizeScaleLocation = glGetUniformLocation(system.sizedDrawProgram, "flakeSizeScale");
}

}  // namespace

void drawParticles(ParticleSystem& system, const glm::mat4& viewMatrix,
                   const glm::mat4& projectionMatrix, int most, float sizeScale) {
  if (sizeScale == 1.0f) {
    if (most >= system.liveCount) {
      drawParticles(system, viewMatrix, projectionMatrix);
      return;
    }
    ParticleSystem fewer = system;
    fewer.liveCount = std::max(0, most);
    drawParticles(fewer, viewMatrix, projectionMatrix);
    return;
  }
  if (system.sizedDrawProgram == 0) buildSizedDrawProgram(system);
  beginParticleBlending();
  glUseProgram(system.sizedDrawProgram);
  const glm::mat4 modelViewMatrix = viewMatrix;
  glUniformMatrix4fv(system.sizedProjectionLocation, 1, GL_FALSE, &projectionMatrix[0][0]);
  glUniformMatrix4fv(system.sizedModelViewLocation, 1, GL_FALSE, &modelViewMatrix[0][0]);
  glUniform1f(system.sizeScaleLocation, sizeScale);
  glBindVertexArray(system.vertexArrays[system.currentPair]);
  glDrawArrays(GL_POINTS, 0, std::min(std::max(0, most), system.liveCount));
  glBindVertexArray(0);
  glUseProgram(0);
  endParticleBlending();
}

void releaseParticleSystem(ParticleSystem& system) {
  deleteBuffer(system.positionBuffers[0]);
  deleteBuffer(system.positionBuffers[1]);
  deleteBuffer(system.velocityBuffers[0]);
  deleteBuffer(system.velocityBuffers[1]);
  deleteBuffer(system.counterBuffer);
  if (system.vertexArrays[0] != 0 || system.vertexArrays[1] != 0) {
    glDeleteVertexArrays(2, system.vertexArrays);
  }
  system.vertexArrays[0] = system.vertexArrays[1] = 0;
  deleteBuffer(system.readbackBuffer);
  deleteProgram(system.drawProgram);
  deleteProgram(system.computeProgram);
  deleteProgram(system.sizedDrawProgram);
  system.liveCount = 0;
  system.currentPair = 0;
}
