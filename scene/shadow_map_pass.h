// The shadow-map pass: the scene's depth seen from the one directional light, every frame.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>

#include "scene_table.h"
#include "load_failures.h"

// The depth map is this many texels on each side, whatever the window size, unless the demo
// is asked for another size.
constexpr GLsizei shadowMapSize = 2048;

struct ShadowMapPass {
  GLuint program = 0;            // depth-only program (DepthRTT files)
  GLint lightMvpLocation = -1;   // "depthMVP"
  GLuint framebuffer = 0;        // its only attachment is depthMap
  GLuint depthMap = 0;           // 16-bit depth texture with depth comparison on
  GLsizei size = shadowMapSize;  // texels on each side of depthMap
};

// The light's view: from lightEye towards lightTarget. lightEye is also the vector the
// shaded pass uploads as the direction towards the light.
inline const glm::vec3 lightEye(0, 15, 20);
inline const glm::vec3 lightTarget(0, 7, -15);
inline const glm::vec3 lightUp(0, 1, 0);

// glm::lookAt(lightEye, lightTarget, lightUp), right-handed.
glm::mat4 lightViewMatrix();

// Where the light is: the shadow pass's view from `eye` towards `target`, and the direction
// towards the light that the shaded pass uploads.
struct LightPlacement {
  glm::vec3 eye = lightEye;
  glm::vec3 target = lightTarget;
  glm::vec3 towardsLight = lightEye;
};

// The demo's own light's azimuth (about y, from +z towards +x) and elevation, in degrees, as
// the settings give them (36.87 is atan(15 / 20) to two places).
constexpr float lightOwnAzimuth = 0.0f;
constexpr float lightOwnElevation = 36.87f;

// The light turned to `azimuth` and `elevation` (degrees): exactly the demo's own placement at
// its own angles; otherwise the direction towards the light and the shadow pass's view,
// turned about the target together, by the elevation's change about the horizontal and the
// azimuth about the vertical.
LightPlacement placeLight(float azimuth, float elevation);

// glm::lookAt(light.eye, light.target, lightUp).
glm::mat4 lightViewMatrix(const LightPlacement& light);

// glm::ortho(-10, 10, -10, 10, -10, 25): a box 20 by 20 across and 35 deep.
glm::mat4 lightProjectionMatrix();

// (lightProjection * lightView) * worldMatrix: an object's vertices to the light's clip space.
glm::mat4 objectLightMvp(const glm::mat4& worldMatrix);

// Builds the depth program, the framebuffer and its `size` x `size` depth map, and returns
// whether the framebuffer is complete. Leaves the framebuffer bound and the depth map bound
// to GL_TEXTURE_2D of the active unit. Needs the scene vertex array bound. Given `failures`,
// the program's build adds its failures there, and a program that failed is not asked for
// its uniform.
bool createShadowMapPass(ShadowMapPass& pass, LoadFailures* failures = nullptr,
                         GLsizei size = shadowMapSize);

// Clears the depth map and draws every object's depth into it from the light, storing each
// object's lightMvp in the table. Ends with the framebuffer bound, the depth map's viewport
// and the program in use; attribute array 0 is left disabled.
void renderShadowMapPass(const ShadowMapPass& pass, GLuint sceneVertexArray,
                         SceneObjects& sceneObjects);
// The same from a light placed elsewhere.
void renderShadowMapPass(const ShadowMapPass& pass, GLuint sceneVertexArray,
                         SceneObjects& sceneObjects, const LightPlacement& light);

// Makes the depth map and its framebuffer anew at `size` x `size` (the program is kept):
// deletes the framebuffer, then the depth map, then creates them as createShadowMapPass does.
// Returns whether the framebuffer is complete.
bool resizeShadowMap(ShadowMapPass& pass, GLsizei size);

// Deletes the program, then the framebuffer, then the depth map, and zeroes the record.
void releaseShadowMapPass(ShadowMapPass& pass);
