// The views that look inside the demo, drawn over the frame after the snow: the shadow map in
// the lower left corner, and the light's box as lines in the room. Nothing of them exists
// until a view is first shown.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>

struct InspectViews {
  GLuint vertexArray = 0;  // empty: the views number their vertices themselves
  GLuint mapProgram = 0;   // ShadowMapView files
  GLint mapSideLocation = -1;
  GLint mapSamplerLocation = -1;
  GLuint depthSampler = 0;  // nearest, no comparison: the map's depth as it is
  GLuint boxProgram = 0;    // LightBox files
  GLint boxToClipLocation = -1;
};

// The corner's side in pixels: a quarter of the frame's height (at least one).
int shadowMapCornerSide(int frameHeight);

// Draws `depthMap`'s depth as grey into the lower left corner of `framebuffer`, a square of
// shadowMapCornerSide(height) pixels, each pixel the texel under its centre. Leaves the
// viewport at width x height, unit 2's sampler unbound, no program and no vertex array bound.
void drawShadowMapCorner(InspectViews& views, GLuint depthMap, GLuint framebuffer, int width,
                         int height);

// Draws the edges of the light's clip volume (inverse of `lightViewProjection`) seen through
// `cameraViewProjection`, depth-tested, into `framebuffer`. Leaves no program and no vertex
// array bound.
void drawLightBox(InspectViews& views, const glm::mat4& lightViewProjection,
                  const glm::mat4& cameraViewProjection, GLuint framebuffer);

// Deletes what was made, and zeroes the record; makes no call when nothing was.
void releaseInspectViews(InspectViews& views);
