// GPU snow: particle storage and seeding, the compute step, and the max-blended sprite draw.
#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <ctime>
#include <vector>
#include "load_failures.h"

// Every particle buffer holds exactly this many vec4 unless the demo is asked for another
// capacity; the compute program never exceeds it.
constexpr int particleCapacity = 100000;

// Invocations per work group of the compute program (256 x 1 x 1).
constexpr int particleWorkGroupSize = 256;

// One particle. On the GPU particles live as a structure of arrays: particle i is entry i of
// the position buffer and entry i of the velocity buffer of one pair.
struct Particle {
  glm::vec4 position;  // world xyz; w is the remaining life, seeded 100.0
  glm::vec4 velocity;  // world units per second; w is unused, seeded 0.0
};

// The whole particle state; all zero before start-up.
struct ParticleSystem {
  GLuint drawProgram = 0;
  GLint projectionMatrixLocation = 0;
  GLint modelViewMatrixLocation = 0;
  GLuint computeProgram = 0;
  GLint lastCountLocation = 0;
  GLint maximumCountLocation = 0;
  GLint deltaTLocation = 0;
  GLuint positionBuffers[2] = {0, 0};  // pair k is (positionBuffers[k], velocityBuffers[k])
  GLuint velocityBuffers[2] = {0, 0};
  GLuint counterBuffer = 0;    // one uint atomic counter; 0 whenever no step is running
  GLuint readbackBuffer = 0;   // 4-byte copy of the counter that the host maps
  GLuint vertexArrays[2] = {0, 0};  // vertexArrays[k] feeds positionBuffers[k] to attribute 0
  int capacity = particleCapacity;  // vec4 in every particle buffer
  int liveCount = 0;    // particles in the current pair, 0..capacity
  int currentPair = 0;  // 0 or 1: the pair holding the live particles
  // The draw program with the flakes' size scaled by a uniform ("flakeSizeScale"); 0 until
  // a size other than the flakes' own is first asked for.
  GLuint sizedDrawProgram = 0;
  GLint sizedProjectionLocation = -1;
  GLint sizedModelViewLocation = -1;
  GLint sizeScaleLocation = -1;
};

// The particle made from six consecutive rand() results, given in the order they were drawn:
// the first three place it in the seed box above the snow-globe base (first draw to z, third
// to x), the last three give its velocity (first to z, third to x). Pure arithmetic.
Particle particleFromDraws(const int draws[6]);

// Seeds the C generator with `seed` and replaces `positions` and `velocities` with `count`
// particles made from six rand() calls each, in order: a smaller count gives the first
// particles of a larger one.
void seedParticles(unsigned seed, std::vector<glm::vec4>& positions,
                   std::vector<glm::vec4>& velocities, int count = particleCapacity);

// Builds the NewParticle draw and compute programs from shader/ and looks up their uniforms.
// Needs a current GL context; failures are printed by the builders. Given `failures`, adds
// each file that cannot be read and each program that failed to build there; a draw program
// that failed is not asked for its uniforms.
void buildParticlePrograms(ParticleSystem& system, LoadFailures* failures = nullptr);

// Creates both buffer pairs at full capacity, seeds pair 0 from the current calendar time,
// creates the zeroed counter, the read-back buffer and the two vertex arrays. Afterwards
// liveCount and capacity are particleCapacity, currentPair 0, and vertexArrays[1] is left
// bound.
void createParticleBuffers(ParticleSystem& system);

// As createParticleBuffers, seeding from `calendarTime` (cut to 32 bits) instead of the
// clock, with buffers of `capacity` particles (1 or more), all seeded: two calls with the
// same values give identical buffers.
void createParticleBuffersAt(ParticleSystem& system, std::time_t calendarTime,
                             int capacity = particleCapacity);

// Advances the particles by `deltaT` seconds: dispatches liveCount / 256 + 1 groups that read
// the current pair and write the other, flips currentPair, reads the counter back into
// liveCount (clamped to capacity) and returns the counter to 0. If the read-back
// cannot be mapped, liveCount keeps its value and the counter is still cleared.
// Leaves computeProgram in use and the step's buffers bound.
void stepParticles(ParticleSystem& system, float deltaT);

// Blending for the particles: per-component maximum, depth test on but depth writes off.
void beginParticleBlending();

// Back to the scene's state: depth writes on, blending off (the blend equation stays).
void endParticleBlending();

// Draws liveCount points of the current pair as sprites, with the camera's matrices of this
// frame; particle positions are world coordinates. Leaves blending off, depth writes on, no
// program and no vertex array bound.
void drawParticles(const ParticleSystem& system, const glm::mat4& viewMatrix,
                   const glm::mat4& projectionMatrix);

// As drawParticles, drawing at most `most` of the live flakes (the first ones), their sprites
// `sizeScale` times their own size. With `most` at least liveCount and `sizeScale` 1 it draws
// exactly as drawParticles does; another size uses a variant of the draw program, built on
// first use.
void drawParticles(ParticleSystem& system, const glm::mat4& viewMatrix,
                   const glm::mat4& projectionMatrix, int most, float sizeScale);

// Deletes the particle buffers, vertex arrays and programs and zeroes their names; a second
// call does nothing.
void releaseParticleSystem(ParticleSystem& system);
