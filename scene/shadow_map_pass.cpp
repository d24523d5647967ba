// Shadow-map pass: depth program, framebuffer and depth map, and the per-frame depth draw.
#include "shadow_map_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "shader_program.h"

namespace {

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

glm::mat4 lightProjectionMatrix() {
  return glm::ortho<float>(-10, 10, -10, 10, -10, 25);
}

glm::mat4 objectLightMvp(const glm::mat4& worldMatrix) {
  return (lightProjectionMatrix() * lightViewMatrix()) * worldMatrix;
}

bool createShadowMapPass(ShadowMapPass& pass, LoadFailures* failures, GLsizei size) {
  pass.size = size;
  const std::size_t failuresBefore = failures != nullptr ? failures->size() : 0;
  pass.program = buildShaderProgram("shader/DepthRTT.vertexshader",
                                    "shader/DepthRTT.fragmentshader", failures);
  if (failures == nullptr || failures->size() == failuresBefore) {
    pass.lightMvpLocation = glGetUniformLocation(pass.program, "depthMVP");
  }

  pass.framebuffer = 0;
  glGenFramebuffers(1, &pass.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);

  glGenTextures(1, &pass.depthMap);
  glBindTexture(GL_TEXTURE_2D, pass.depthMap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, pass.size, pass.size, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  for (const TextureParameter& parameter : depthMapParameters) {
    glTexParameteri(GL_TEXTURE_2D, parameter.name, parameter.value);
  }

  glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, pass.depthMap, 0);
  glDrawBuffer(GL_NONE);  // depth only: no colour output
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void renderShadowMapPass(const ShadowMapPass& pass, GLuint sceneVertexArray,
                         SceneObjects& sceneObjects) {
  glBindVertexArray(sceneVertexArray);
  glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
  glViewport(0, 0, pass.size, pass.size);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(pass.program);

  const glm::mat4 lightProjection = lightProjectionMatrix();
  const glm::mat4 lightView = lightViewMatrix();
  for (SceneObject& object : sceneObjects) {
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
