// Shadow-map pass: depth program, framebuffer and depth map, and the per-frame depth draw.
#include "shadow_map_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "shader_program.h"

namespace {

// Renders the scene's depth from a directional light into a texture, and computes the matrices
// that do it. Creation builds the program and then the framebuffer with its depth map; resizing
// replaces only the latter two. Each render combines the light's projection and view with an
// object's world matrix and stores the product in the scene table, where the shaded pass later
// reads it. The ShadowMapPass record owns the OpenGL objects.
struct TextureParameter {
  GLenum name;
  GLint value;
};

// Linear filtering with comparison on: a lookup blends the pass/fail results of the
// neighbouring texels, which softens the shadow edges a little.
const TextureParameter depthMapParameters[] = {
    {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
    {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
    {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
    {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
    {GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL},
    {GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE},
};

}  // namespace

glm::mat4 lightViewMatrix() { return glm::lookAt(lightEye, lightTarget, lightUp); }

// For azimuth 90 at the own elevation, towardsLight turns from (0, 15, 20) to (20, 15, 0), and the
// eye's offset from the target from (0, 8, 35) to (35, 8, 0), which puts the eye at (35, 15, -15).
LightPlacement placeLight(float azimuth, float elevation) {
  LightPlacement light;
  // The exact comparison is meant: the own angles return the constants untouched, without rounding
  // from sines and cosines.
  if (azimuth == lightOwnAzimuth && elevation == lightOwnElevation) return light;
  // The right-hand factor acts first: the light is tilted about x while it still lies in the plane
  // x = 0, then swung about y. In the other order the tilt would no longer be a pure change of
  // elevation.
  const glm::mat4 turn =
      glm::rotate(glm::mat4(1.0f), glm::radians(azimuth - lightOwnAzimuth), glm::vec3(0, 1, 0)) *
      glm::rotate(glm::mat4(1.0f), glm::radians(lightOwnElevation - elevation),
                  glm::vec3(1, 0, 0));
  light.towardsLight = glm::vec3(turn * glm::vec4(lightEye, 0.0f));
  light.eye = lightTarget + glm::vec3(turn * glm::vec4(lightEye - lightTarget, 0.0f));
  return light;
}

glm::mat4 lightViewMatrix(const LightPlacement& light) {
  // The line from eye to target must not be parallel to lightUp, or lookAt has no sideways axis to
  // build from.
  return glm::lookAt(light.eye, light.target, lightUp);
}

glm::mat4 lightProjectionMatrix() {
  // The negative near plane reaches 10 units behind the eye, so objects there still cast shadows.
  return glm::ortho<float>(-10, 10, -10, 10, -10, 25);
}

glm::mat4 objectLightMvp(const glm::mat4& worldMatrix) {
  return (lightProjectionMatrix() * lightViewMatrix()) * worldMatrix;
}

namespace {

// The handles are overwritten without being deleted, so resizeShadowMap frees the old ones before
// calling this.
bool createDepthMap(ShadowMapPass& pass) {
  pass.framebuffer = 0;
  glGenFramebuffers(1, &pass.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);

  glGenTextures(1, &pass.depthMap);
  glBindTexture(GL_TEXTURE_2D, pass.depthMap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, pass.size, pass.size, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  for (const TextureParameter& parameter : depthMapParameters) {
    // The default minifying filter expects mipmaps, and this texture has only level 0, so it could
    // not be sampled without these settings.
    glTexParameteri(GL_TEXTURE_2D, parameter.name, parameter.value);
  }

  glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, pass.depthMap, 0);
  glDrawBuffer(GL_NONE);  // depth only: no colour output
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

bool createShadowMapPass(ShadowMapPass& pass, LoadFailures* failures, GLsizei size) {
  pass.size = size;
  const std::size_t failuresBefore = failures != nullptr ? failures->size() : 0;
  pass.program = buildShaderProgram("shader/DepthRTT.vertexshader",
                                    "shader/DepthRTT.fragmentshader", failures);
  if (failures == nullptr || failures->size() == failuresBefore) {
    pass.lightMvpLocation = glGetUniformLocation(pass.program, "depthMVP");
  }
  // The result speaks for the framebuffer only; a failed program shows in the failures list.
  return createDepthMap(pass);
}

bool resizeShadowMap(ShadowMapPass& pass, GLsizei size) {
  glDeleteFramebuffers(1, &pass.framebuffer);
  glDeleteTextures(1, &pass.depthMap);
  pass.size = size;
  // The new texture may have another name, so callers must read pass.depthMap again.
  return createDepthMap(pass);
}

void renderShadowMapPass(const ShadowMapPass& pass, GLuint sceneVertexArray,
                         SceneObjects& sceneObjects) {
  renderShadowMapPass(pass, sceneVertexArray, sceneObjects, LightPlacement{});
}

void renderShadowMapPass(const ShadowMapPass& pass, GLuint sceneVertexArray,
                         SceneObjects& sceneObjects, const LightPlacement& light) {
  glBindVertexArray(sceneVertexArray);
  glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
  glViewport(0, 0, pass.size, pass.size);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(pass.program);

  const glm::mat4 lightProjection = lightProjectionMatrix();
  const glm::mat4 lightView = lightViewMatrix(light);
  for (SceneObject& object : sceneObjects) {
    // Stored even though it is uploaded at once, because the shaded pass needs this same matrix to
    // find the object's depth.
    object.lightMvp = (lightProjection * lightView) * object.worldMatrix;
    glUniformMatrix4fv(pass.lightMvpLocation, 1, GL_FALSE, glm::value_ptr(object.lightMvp));
    drawMeshDepth(*object.mesh);
  }
}

void releaseShadowMapPass(ShadowMapPass& pass) {
  glDeleteProgram(pass.program);
  glDeleteFramebuffers(1, &pass.framebuffer);
  glDeleteTextures(1, &pass.depthMap);
  pass = ShadowMapPass();
}
