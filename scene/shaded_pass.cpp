// Shaded pass: the shading program's uniforms and the per-frame textured, shadowed draw.
#include "shaded_pass.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <iterator>
#include <string>

#include "camera.h"
#include "shader_program.h"
#include "shadow_map_pass.h"

namespace {

// Draws the scene objects with their textures and a depth-map comparison, through either the
// pass's own program or a patched variant of it. Both public render functions gather a program and
// its locations into one ShadedUniforms and hand it to drawShaded, which holds the drawing itself.
// The variant and the nearest sampler are built when a look first needs them and are kept in the
// ShadedPass until its release. The shadow-map pass must run first in each frame, because the draw
// reads the lightMvp stored in each object.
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
  // The list may already hold failures from earlier loads, so only growth during this build counts
  // as a failure of this program.
  const std::size_t failuresBefore = failures != nullptr ? failures->size() : 0;
  pass.program = buildShaderProgram("shader/ShadowMapping.vertexshader",
                                    "shader/ShadowMapping.fragmentshader", failures);
  if (failures != nullptr && failures->size() > failuresBefore) return;
  findShadedPassUniforms(pass);
}

void findShadedPassUniforms(ShadedPass& pass) {
  for (const UniformName& uniform : shadedUniforms) {
    // The table stores pointers to members, so one loop can fill differently named fields of
    // whichever pass it is given.
    pass.*uniform.location = glGetUniformLocation(pass.program, uniform.name);
  }
}

namespace {

// The uniforms a draw sets, of the program or of its variant.
struct ShadedUniforms {
  GLuint program;
  // The order must match shadedUniforms: renderShadedPass fills these by position from
  // variantLocations, and a swapped pair would still compile but send values to the wrong
  // uniforms.
  GLint textureSampler, mvp, view, model, shadowLookup, shadowMap, lightEye;
};

ShadedUniforms ownUniforms(const ShadedPass& pass) {
  return {pass.program,        pass.textureSamplerLocation, pass.mvpLocation,
          pass.viewLocation,   pass.modelLocation,          pass.shadowLookupLocation,
          pass.shadowMapLocation, pass.lightEyeLocation};
}

void drawShaded(const ShadedUniforms& u, const SceneObjects& sceneObjects, GLuint depthMap,
                GLuint framebuffer, int width, int height, const glm::vec3& towardsLight,
                const ShadedVariant* variant, const ShadedLook& look) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(u.program);
  if (variant != nullptr) {
    glUniform1f(variant->biasScaleLocation, look.biasScale);
    // Nearest sends 0 just as single does, because the sampler bound to unit 1 already makes that
    // difference; only the tent needs another path in the shader.
    glUniform1i(variant->lookupLocation, look.lookup == ShadowLookup::tent ? 2 : 0);
  }

  // The camera moves once per frame, here, before anything is drawn into the window.
  updateCameraFromInput();
  // Both matrices are read after the camera's update, so the whole frame is drawn from one and the
  // same position.
  const glm::mat4 projection = cameraProjectionMatrix();
  const glm::mat4 view = cameraViewMatrix();

  for (const SceneObject& object : sceneObjects) {
    setMatrix(u.mvp, (projection * view) * object.worldMatrix);
    setMatrix(u.model, object.worldMatrix);
    setMatrix(u.view, view);
    // This takes a vertex straight from object space to its place in the depth map, using the
    // matrix the depth was drawn with; a stale one would shift the shadows.
    setMatrix(u.shadowLookup, shadowLookupMatrix(object.lightMvp));
    glUniform3f(u.lightEye, towardsLight.x, towardsLight.y, towardsLight.z);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, object.texture);
    glUniform1i(u.textureSampler, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthMap);
    glUniform1i(u.shadowMap, 1);

    drawMeshTextured(*object.mesh);
  }
  glBindVertexArray(0);
}

// This and ownLookupLine are looked for in the shader files' text, so an edit to either line
// there, even in its spacing, has to be made here too.
const char* const ownBiasLine =
    "  float bias = min(constantBias + biasReachInTexels * texel * tanAngle, maximumBias);";
const char* const ownLookupLine =
    "  return texture(shadowMap, vec3(coord.xy, coord.z - ShadowFacing.x));";
// Each tap blends a 2x2 block of comparisons. At a texel's centre the four taps together weigh the
// texels 1/4, 1/2, 1/4 along each axis: 1/4 for the middle one, 1/8 for each side and 1/16 for
// each corner.
const char* const variantLookup =
    "  float reference = coord.z - ShadowFacing.x;\n"
    "  if (shadowLookup == 2) {\n"
    "    // Four filtered taps half a texel around the place: 3x3 texels weighed as a tent.\n"
    "    vec2 half_texel = 0.5 / vec2(textureSize(shadowMap, 0));\n"
    "    return 0.25 * (texture(shadowMap, vec3(coord.xy + vec2(-1.0, -1.0) * half_texel, reference)) +\n"
    "                   texture(shadowMap, vec3(coord.xy + vec2(1.0, -1.0) * half_texel, reference)) +\n"
    "                   texture(shadowMap, vec3(coord.xy + vec2(-1.0, 1.0) * half_texel, reference)) +\n"
    "                   texture(shadowMap, vec3(coord.xy + vec2(1.0, 1.0) * half_texel, reference)));\n"
    "  }\n"
    "  return texture(shadowMap, vec3(coord.xy, reference));";

// The variant: the shading files with the bias's factor and the lookup as uniforms.
void buildVariant(ShadedPass& pass) {
  std::string vertex = readShaderSourceLines("shader/ShadowMapping.vertexshader");
  std::string fragment = readShaderSourceLines("shader/ShadowMapping.fragmentshader");
  // GLSL wants the version directive before any declaration, so the new uniforms are inserted
  // directly after it.
  const std::string version = "#version 450 core\n";
  // The patches run in order and stop at the first that fails. The factor goes in front of min(,
  // so it scales the capped bias: a factor of 2 also doubles the highest bias that can be reached.
  const bool patched =
      patchShaderSource(vertex, version, version + "uniform float shadowBiasScale;\n") &&
      patchShaderSource(
          vertex, ownBiasLine,
          std::string(ownBiasLine)
              .replace(std::string(ownBiasLine).find("min("), 4, "shadowBiasScale * min(")) &&
      patchShaderSource(fragment, version, version + "uniform int shadowLookup;\n") &&
      patchShaderSource(fragment, ownLookupLine, variantLookup);
  if (!patched) {
    std::fprintf(stderr, "room_demo: the shading files lack the lines the variant changes\n");
  }
  ShadedVariant& variant = pass.variant;
  variant.program = buildProgramFromText(
      {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}, "the shaded pass's variant");
  variant.biasScaleLocation = glGetUniformLocation(variant.program, "shadowBiasScale");
  variant.lookupLocation = glGetUniformLocation(variant.program, "shadowLookup");
  // Index u here is the row in shadedUniforms, which fixes what each entry of variantLocations
  // means.
  for (std::size_t u = 0; u < std::size(shadedUniforms); ++u) {
    pass.variantLocations[u] = glGetUniformLocation(variant.program, shadedUniforms[u].name);
  }
}

void makeNearestSampler(ShadedPass& pass) {
  glCreateSamplers(1, &pass.nearestSampler);
  glSamplerParameteri(pass.nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(pass.nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(pass.nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(pass.nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(pass.nearestSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // The sampler overrides all of the map's own sampling state, so comparison and clamping have to
  // be repeated here; without comparison, the shader's shadow lookup would have undefined results.
  glSamplerParameteri(pass.nearestSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
}

}  // namespace

// The pass is const here, so this overload never builds the variant or the sampler; it uploads
// lightEye as the direction towards the light.
void renderShadedPass(const ShadedPass& pass, const SceneObjects& sceneObjects, GLuint depthMap,
                      GLuint framebuffer, int width, int height) {
  drawShaded(ownUniforms(pass), sceneObjects, depthMap, framebuffer, width, height, lightEye,
             nullptr, ShadedLook{});
}

void renderShadedPass(ShadedPass& pass, const SceneObjects& sceneObjects, GLuint depthMap,
                      GLuint framebuffer, int width, int height, const ShadedLook& look) {
  // Nearest alone keeps the pass's own program. Nearest with a bias of 0.5 uses the variant and
  // the nearest sampler together.
  const bool variant = look.biasScale != 1.0f || look.lookup == ShadowLookup::tent;
  ShadedUniforms uniforms = ownUniforms(pass);
  if (variant) {
    if (pass.variant.program == 0) buildVariant(pass);
    const GLint* l = pass.variantLocations;
    uniforms = {pass.variant.program, l[0], l[1], l[2], l[3], l[4], l[5], l[6]};
  }
  const bool nearest = look.lookup == ShadowLookup::nearest;
  if (nearest) {
    if (pass.nearestSampler == 0) makeNearestSampler(pass);
    glBindSampler(1, pass.nearestSampler);
  }
  // The polygon mode is global state, so it is put back after the draw; otherwise later passes
  // would draw lines as well.
  if (look.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  drawShaded(uniforms, sceneObjects, depthMap, framebuffer, width, height, look.towardsLight,
             variant ? &pass.variant : nullptr, look);
  if (look.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // A sampler left on unit 1 would go on overriding the filtering of whatever texture is bound
  // there next.
  if (nearest) glBindSampler(1, 0);
}

void releaseShadedPass(ShadedPass& pass) {
  // OpenGL ignores the deletion of program 0, so a pass that was never created can be released
  // too.
  glDeleteProgram(pass.program);
  if (pass.variant.program != 0) glDeleteProgram(pass.variant.program);
  if (pass.nearestSampler != 0) glDeleteSamplers(1, &pass.nearestSampler);
  pass = ShadedPass();
}
