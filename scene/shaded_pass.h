// The shaded pass: every scene object drawn into the window, textured, lit and shadowed.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>

#include "load_failures.h"
#include "scene_table.h"

// How the shadow-map comparison is filtered.
enum class ShadowLookup {
  single,   // one comparison filtered over 2x2 texels (the depth map's own linear filtering)
  nearest,  // one texel's comparison: a sampler with nearest filtering on the map's unit
  tent,     // four filtered comparisons half a texel around the place: a 3x3 tent
};

// What a frame changes of the shaded pass; the defaults are the demo's own.
struct ShadedLook {
  glm::vec3 towardsLight{0, 15, 20};  // uploaded as LightInvDirection_worldspace
  bool wireframe = false;             // polygons drawn as lines
  ShadowLookup lookup = ShadowLookup::single;
  float biasScale = 1.0f;  // the depth bias's factor
};

// The shading program's second build, made when a look first needs it: the same files with
// the bias scaled by a uniform and the lookup chosen by another.
struct ShadedVariant {
  GLuint program = 0;
  GLint biasScaleLocation = -1;  // "shadowBiasScale"
  GLint lookupLocation = -1;     // "shadowLookup": 0 single, 1 nearest, 2 tent
};

struct ShadedPass {
  GLuint program = 0;                 // ShadowMapping files
  GLint textureSamplerLocation = -1;  // "myTextureSampler"
  GLint mvpLocation = -1;             // "MVP"
  GLint viewLocation = -1;            // "V"
  GLint modelLocation = -1;           // "M"
  GLint shadowLookupLocation = -1;    // "DepthBiasMVP"
  GLint shadowMapLocation = -1;       // "shadowMap"
  GLint lightEyeLocation = -1;        // "LightInvDirection_worldspace"
  // Made on first use only: the variant, its own uniforms (the seven above, in the same
  // fields' order), and the nearest-filtering sampler.
  ShadedVariant variant;
  GLint variantLocations[7] = {-1, -1, -1, -1, -1, -1, -1};
  GLuint nearestSampler = 0;
};

// Maps the light's clip coordinates (-1 to 1) to depth-map texture coordinates and depth
// (0 to 1): scales x, y and z by one half, then adds one half.
inline const glm::mat4 clipToTexture(0.5, 0.0, 0.0, 0.0,
                                     0.0, 0.5, 0.0, 0.0,
                                     0.0, 0.0, 0.5, 0.0,
                                     0.5, 0.5, 0.5, 1.0);

// clipToTexture * lightMvp: an object's vertices to its place and depth in the depth map.
glm::mat4 shadowLookupMatrix(const glm::mat4& lightMvp);

// Builds the shading program and looks up its seven uniforms. A program that failed to
// build is kept all the same; its locations are then -1. Given `failures`, the build adds
// its failures there, and a program that failed is not asked for its uniforms.
void createShadedPass(ShadedPass& pass, LoadFailures* failures = nullptr);

// Looks up the seven uniforms of `pass.program`, in the order createShadedPass does, into
// their fields; a uniform the program lacks gets -1.
void findShadedPassUniforms(ShadedPass& pass);

// Updates the camera once, then draws every object into `framebuffer` (0: the window) with
// the viewport width x height: its texture on unit 0, `depthMap` on unit 1, every uniform set
// again per object. Ends with `program` in use, texture unit 1 active with `depthMap` bound,
// and no vertex array bound. Needs the scene vertex array bound and this frame's lightMvp.
void renderShadedPass(const ShadedPass& pass, const SceneObjects& sceneObjects, GLuint depthMap,
                      GLuint framebuffer, int width, int height);

// As renderShadedPass, with `look`: the default look draws exactly as renderShadedPass does;
// a bias other than 1 or the tent uses the variant program (built here on first use), the
// nearest lookup binds the nearest sampler to unit 1 for the pass (and unbinds it after),
// wireframe draws lines for the pass (and puts back filled polygons after).
void renderShadedPass(ShadedPass& pass, const SceneObjects& sceneObjects, GLuint depthMap,
                      GLuint framebuffer, int width, int height, const ShadedLook& look);

// Deletes the program and zeroes the record.
void releaseShadedPass(ShadedPass& pass);
