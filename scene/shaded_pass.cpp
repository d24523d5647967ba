// Shaded pass: the shading program's uniforms and the per-frame textured, shadowed draw.
#include "shaded_pass.h"

#include <glm/gtc/type_ptr.hpp>

#include "camera.h"
#include "shader_program.h"
#include "shadow_map_pass.h"

namespace {

struct UniformName {
  GLint ShadedPass::*location;
  const char* name;
};

// Looked up in this order.
const UniformName shadedUniforms[] = {
    {&ShadedPass::textureSamplerLocation, "myTextureSampler"},
    {&ShadedPass::mvpLocation, "MVP"},
    {&ShadedPass::viewLocation, "V"},
    {&ShadedPass::modelLocation, "M"},
    {&ShadedPass::shadowLookupLocation, "DepthBiasMVP"},
    {&ShadedPass::shadowMapLocation, "shadowMap"},
    {&ShadedPass::lightEyeLocation, "LightInvDirection_worldspace"},
};

void setMatrix(GLint location, const glm::mat4& matrix) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(matrix));
}

}  // namespace

glm::mat4 shadowLookupMatrix(const glm::mat4& lightMvp) { return clipToTexture * lightMvp; }

void createShadedPass(ShadedPass& pass, LoadFailures* failures) {
  const std::size_t failuresBefore = failures != nullptr ? failures->size() : 0;
  pass.program = buildShaderProgram("shader/ShadowMapping.vertexshader",
                                    "shader/ShadowMapping.fragmentshader", failures);
  if (failures != nullptr && failures->size() > failuresBefore) return;
  findShadedPassUniforms(pass);
}

void findShadedPassUniforms(ShadedPass& pass) {
  for (const UniformName& uniform : shadedUniforms) {
    pass.*uniform.location = glGetUniformLocation(pass.program, uniform.name);
  }
}

void renderShadedPass(const ShadedPass& pass, const SceneObjects& sceneObjects, GLuint depthMap,
                      GLuint framebuffer, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(pass.program);

  // The camera moves once per frame, here, before anything is drawn into the window.
  updateCameraFromInput();
  const glm::mat4 projection = cameraProjectionMatrix();
  const glm::mat4 view = cameraViewMatrix();

  for (const SceneObject& object : sceneObjects) {
    setMatrix(pass.mvpLocation, (projection * view) * object.worldMatrix);
    setMatrix(pass.modelLocation, object.worldMatrix);
    setMatrix(pass.viewLocation, view);
    setMatrix(pass.shadowLookupLocation, shadowLookupMatrix(object.lightMvp));
    glUniform3f(pass.lightEyeLocation, lightEye.x, lightEye.y, lightEye.z);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, object.texture);
    glUniform1i(pass.textureSamplerLocation, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthMap);
    glUniform1i(pass.shadowMapLocation, 1);

    drawMeshTextured(*object.mesh);
  }
  glBindVertexArray(0);
}

void releaseShadedPass(ShadedPass& pass) {
  glDeleteProgram(pass.program);
  pass = ShadedPass();
}
