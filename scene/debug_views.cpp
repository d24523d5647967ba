// The shadow-map corner and the light's box, made on first use.
#include "debug_views.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "shader_program.h"

namespace {

// Draws two inspection views over a finished frame: a depth texture in a corner, and the edges of
// the light's clip volume. Each draw function builds its program on first use, a program name of
// zero meaning not yet built, and both share one vertex array guarded the same way. The handles
// and locations live in the caller's InspectViews, which releaseInspectViews resets so that a
// later draw builds them again.
void makeVertexArray(InspectViews& views) {
  if (views.vertexArray == 0) glGenVertexArrays(1, &views.vertexArray);
}

void makeMapView(InspectViews& views) {
  makeVertexArray(views);
  views.mapProgram = buildShaderProgram("shader/ShadowMapView.vertexshader",
                                        "shader/ShadowMapView.fragmentshader");
  views.mapSideLocation = glGetUniformLocation(views.mapProgram, "cornerSide");
  views.mapSamplerLocation = glGetUniformLocation(views.mapProgram, "depthMap");
  glCreateSamplers(1, &views.depthSampler);
  glSamplerParameteri(views.depthSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(views.depthSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // A bound sampler object replaces the texture's own sampling state, so the shader reads plain
  // depth here although the map itself is set up for comparison, and the map stays unaltered.
  glSamplerParameteri(views.depthSampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
}

void makeBoxView(InspectViews& views) {
  makeVertexArray(views);
  views.boxProgram =
      buildShaderProgram("shader/LightBox.vertexshader", "shader/LightBox.fragmentshader");
  views.boxToClipLocation = glGetUniformLocation(views.boxProgram, "boxToClip");
}

}  // namespace

// The division rounds down: 1080 gives 270, while 3 gives 0 and is raised to 1.
int shadowMapCornerSide(int frameHeight) { return std::max(1, frameHeight / 4); }

void drawShadowMapCorner(InspectViews& views, GLuint depthMap, GLuint framebuffer, int width,
                         int height) {
  if (views.mapProgram == 0) makeMapView(views);
  const int side = shadowMapCornerSide(height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, side, side);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(views.mapProgram);
  glUniform1i(views.mapSideLocation, side);
  glUniform1i(views.mapSamplerLocation, 2);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, depthMap);
  glBindSampler(2, views.depthSampler);
  glBindVertexArray(views.vertexArray);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glBindSampler(2, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
  glUseProgram(0);
  glEnable(GL_DEPTH_TEST);
  glViewport(0, 0, width, height);
}

void drawLightBox(InspectViews& views, const glm::mat4& lightViewProjection,
                  const glm::mat4& cameraViewProjection, GLuint framebuffer) {
  if (views.boxProgram == 0) makeBoxView(views);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glUseProgram(views.boxProgram);
  // The inverse takes the corners of the light's -1 to 1 cube back to the world, and the camera's
  // matrix takes them on to its clip space.
  const glm::mat4 boxToClip = cameraViewProjection * glm::inverse(lightViewProjection);
  glUniformMatrix4fv(views.boxToClipLocation, 1, GL_FALSE, glm::value_ptr(boxToClip));
  glBindVertexArray(views.vertexArray);
  // Twelve edges with two ends each make 24 vertices.
  glDrawArrays(GL_LINES, 0, 24);
  glBindVertexArray(0);
  glUseProgram(0);
}

void releaseInspectViews(InspectViews& views) {
  if (views.mapProgram != 0) glDeleteProgram(views.mapProgram);
  if (views.depthSampler != 0) glDeleteSamplers(1, &views.depthSampler);
  if (views.boxProgram != 0) glDeleteProgram(views.boxProgram);
  if (views.vertexArray != 0) glDeleteVertexArrays(1, &views.vertexArray);
  views = InspectViews{};
}
