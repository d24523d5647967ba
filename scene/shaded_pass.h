// The shaded pass: every scene object drawn into the window, textured, lit and shadowed.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>

#include "load_failures.h"
#include "scene_table.h"

struct ShadedPass {
  GLuint program = 0;                 // ShadowMapping files
  GLint textureSamplerLocation = -1;  // "myTextureSampler"
  GLint mvpLocation = -1;             // "MVP"
  GLint viewLocation = -1;            // "V"
  GLint modelLocation = -1;           // "M"
  GLint shadowLookupLocation = -1;    // "DepthBiasMVP"
  GLint shadowMapLocation = -1;       // "shadowMap"
  GLint lightEyeLocation = -1;        // "LightInvDirection_worldspace"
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

// Deletes the program and zeroes the record.
void releaseShadedPass(ShadedPass& pass);
