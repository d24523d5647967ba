// The shadow-map and shaded passes on the real driver: the depth map and its framebuffer,
// the programs' interfaces, the calls of one frame, the state each pass leaves, and shadows
// read back from the window's pixels.
#include "shaded_pass.h"
#include "shadow_map_pass.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "camera.h"
#include "readback.h"
#include "main_window.h"
#include "mesh.h"

namespace {

// ---- Recording GL calls while forwarding them to the driver. ----

struct RecordedCall {
  std::string function;
  GLint location = -1;       // for glDrawElements: the index count
  std::vector<float> values;
  bool oneUntransposed = true;  // matrices: count 1 and GL_FALSE
};

std::vector<RecordedCall>* recording = nullptr;

// glDrawElements is OpenGL 1.1, exported by the GL library rather than loaded by GLEW, so it
// cannot be swapped like the uniform calls below. The driver counts the draws instead: a
// primitives-generated query runs from each recorded call to the next, and the triangles it
// counted in between are recorded as one glDrawElements of three indices a triangle.
GLuint primitivesQuery = 0;

void recordDrawsSinceLastCall() {
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint triangles = 0;
  glGetQueryObjectuiv(primitivesQuery, GL_QUERY_RESULT, &triangles);
  if (triangles > 0) recording->push_back({"glDrawElements", GLint(3 * triangles), {}});
  glBeginQuery(GL_PRIMITIVES_GENERATED, primitivesQuery);
}

PFNGLUNIFORMMATRIX4FVPROC driverUniformMatrix4fv = nullptr;
PFNGLUNIFORM3FPROC driverUniform3f = nullptr;
PFNGLUNIFORM1IPROC driverUniform1i = nullptr;

void GLAPIENTRY recordUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                       const GLfloat* value) {
  if (recording) {
    recordDrawsSinceLastCall();
    recording->push_back({"glUniformMatrix4fv", location, std::vector<float>(value, value + 16),
                          count == 1 && transpose == GL_FALSE});
  }
  driverUniformMatrix4fv(location, count, transpose, value);
}

void GLAPIENTRY recordUniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z) {
  if (recording) {
    recordDrawsSinceLastCall();
    recording->push_back({"glUniform3f", location, {x, y, z}});
  }
  driverUniform3f(location, x, y, z);
}

void GLAPIENTRY recordUniform1i(GLint location, GLint value) {
  if (recording) {
    recordDrawsSinceLastCall();
    recording->push_back({"glUniform1i", location, {float(value)}});
  }
  driverUniform1i(location, value);
}

// Records the uniform calls and the draws from its construction until stop().
class CallRecorder {
 public:
  CallRecorder() {
    driverUniformMatrix4fv = __glewUniformMatrix4fv;
    driverUniform3f = __glewUniform3f;
    driverUniform1i = __glewUniform1i;
    __glewUniformMatrix4fv = recordUniformMatrix4fv;
    __glewUniform3f = recordUniform3f;
    __glewUniform1i = recordUniform1i;
    glGenQueries(1, &primitivesQuery);
    glBeginQuery(GL_PRIMITIVES_GENERATED, primitivesQuery);
    recording = &calls;
  }
  ~CallRecorder() { stop(); }
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // Records the draws since the last call, and hands the calls back to the driver.
  void stop() {
    if (recording == nullptr) return;
    recordDrawsSinceLastCall();
    recording = nullptr;
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glDeleteQueries(1, &primitivesQuery);
    __glewUniformMatrix4fv = driverUniformMatrix4fv;
    __glewUniform3f = driverUniform3f;
    __glewUniform1i = driverUniform1i;
  }

  std::size_t count(const std::string& function) const {
    const auto named = [&](const RecordedCall& c) { return c.function == function; };
    return std::size_t(std::count_if(calls.begin(), calls.end(), named));
  }

  std::vector<RecordedCall> calls;
};

std::vector<float> floatsOf(const glm::mat4& m) {
  return std::vector<float>(glm::value_ptr(m), glm::value_ptr(m) + 16);
}

void expectFloatsNear(const std::vector<float>& actual, const std::vector<float>& expected,
                      float tolerance, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", value " << i;
  }
}

// A program's mat4 uniform as the driver holds it.
std::vector<float> uniformMatrix(GLuint program, GLint location) {
  std::vector<float> values(16, -1234.0f);
  glGetUniformfv(program, location, values.data());
  return values;
}

// The texture-space bias, written out: x, y and z from -1..1 to 0..1.
const glm::mat4 clipToTextureBias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);

GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

GLuint solidTexture(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::uint8_t texel[3] = {red, green, blue};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

// Where a world point lands in the depth map: texel coordinates and reference depth.
glm::vec3 depthMapPlace(glm::vec3 world) {
  const glm::vec4 p = clipToTexture * lightProjectionMatrix() * lightViewMatrix() *
                      glm::vec4(world, 1.0f);
  return glm::vec3(p) / p.w;
}

// One pair of passes and a small test room: a white floor at y = 3 over x -5..11 and
// z -6..8, a unit box standing on it at (3, 3.5, 1), and thirteen more boxes far below,
// out of every view. The light comes from +z, low over the floor (about 13 degrees).
class RenderPasses : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    mainWindow = glfwGetCurrentContext();
    // The global state the demo sets at start-up: without the depth test nothing would
    // reach the depth map.
    glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glGenVertexArrays(1, &sceneVertexArray);
    glBindVertexArray(sceneVertexArray);
    createShadedPass(shaded);
    shadowComplete = createShadowMapPass(shadow);
    plane = loadMesh(TEST_DATA_DIR "/scene/plane.obj");
    cube = loadMesh(TEST_DATA_DIR "/scene/cube.obj");
    white = solidTexture(255, 255, 255);
    grey = solidTexture(128, 128, 128);
  }

  static void TearDownTestSuite() {
    releaseMesh(plane);
    releaseMesh(cube);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &grey);
    releaseShadedPass(shaded);
    releaseShadowMapPass(shadow);
    glDeleteVertexArrays(1, &sceneVertexArray);
    mainWindow = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(plane.indexCount, 6u);
    ASSERT_EQ(cube.indexCount, 36u);
    objects[0].mesh = &plane;
    objects[0].worldMatrix = glm::scale(glm::translate(glm::mat4(1.0f), {3, 3, 1}), {8, 1, 7});
    objects[1].mesh = &cube;
    objects[1].worldMatrix = glm::translate(glm::mat4(1.0f), {3, 3.5f, 1});
    for (std::size_t i = 2; i < sceneObjectCount; ++i) {
      objects[i].mesh = &cube;
      objects[i].worldMatrix = glm::translate(glm::mat4(1.0f), {float(i) * 2.0f, -50, 0});
    }
    for (SceneObject& object : objects) object.texture = white;
    objects[sceneObjectCount - 1].texture = grey;
    resetCameraState();
  }

  static void renderFrame(SceneObjects& scene) {
    renderShadowMapPass(shadow, sceneVertexArray, scene);
    renderShadedPass(shaded, scene, shadow.depthMap, 0, windowSize, windowSize);
  }

  static constexpr int windowSize = 256;  // the test context's window
  static GLuint sceneVertexArray;
  static ShadedPass shaded;
  static ShadowMapPass shadow;
  static bool shadowComplete;
  static Mesh plane, cube;
  static GLuint white, grey;
  SceneObjects objects;
};

GLuint RenderPasses::sceneVertexArray = 0;
ShadedPass RenderPasses::shaded;
ShadowMapPass RenderPasses::shadow;
bool RenderPasses::shadowComplete = false;
Mesh RenderPasses::plane;
Mesh RenderPasses::cube;
GLuint RenderPasses::white = 0;
GLuint RenderPasses::grey = 0;

TEST_F(RenderPasses, DepthMapStorageAndSamplerState) {
  glBindTexture(GL_TEXTURE_2D, shadow.depthMap);
  struct Level {
    GLenum name;
    GLint expected;
  };
  for (const Level& l : {Level{GL_TEXTURE_WIDTH, 2048}, Level{GL_TEXTURE_HEIGHT, 2048},
                         Level{GL_TEXTURE_INTERNAL_FORMAT, GL_DEPTH_COMPONENT16},
                         Level{GL_TEXTURE_DEPTH_SIZE, 16}}) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, l.name, &value);
    EXPECT_EQ(value, l.expected) << std::hex << l.name;
  }
  GLint levelOneWidth = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
  EXPECT_EQ(levelOneWidth, 0) << "one level only";

  struct Parameter {
    GLenum name;
    GLint expected;
  };
  const Parameter parameters[] = {
      {GL_TEXTURE_MAG_FILTER, GL_LINEAR},       {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
      {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},    {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
      {GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL},
      {GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE},
  };
  for (const Parameter& p : parameters) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
    EXPECT_EQ(value, p.expected) << std::hex << p.name;
  }
}

TEST_F(RenderPasses, FramebufferIsCompleteWithTheDepthMapAndNoColourBuffer) {
  EXPECT_TRUE(shadowComplete);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  GLint type = 0;
  GLint name = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  EXPECT_EQ(type, GL_TEXTURE);
  EXPECT_EQ(GLuint(name), shadow.depthMap);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  EXPECT_EQ(type, GL_NONE);
  EXPECT_EQ(integer(GL_DRAW_BUFFER0), GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(RenderPasses, CreationLeavesItsObjectsBoundAndReleaseDeletesThem) {
  ShadowMapPass pass;
  ASSERT_TRUE(createShadowMapPass(pass));
  EXPECT_EQ(GLuint(integer(GL_FRAMEBUFFER_BINDING)), pass.framebuffer);
  EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), pass.depthMap);
  const ShadowMapPass made = pass;
  releaseShadowMapPass(pass);
  EXPECT_FALSE(glIsProgram(made.program));
  EXPECT_FALSE(glIsFramebuffer(made.framebuffer));
  EXPECT_FALSE(glIsTexture(made.depthMap));
  EXPECT_EQ(pass.program, 0u);
  EXPECT_EQ(pass.framebuffer, 0u);
  EXPECT_EQ(pass.depthMap, 0u);
  EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);  // deleting the bound framebuffer unbinds it
}

TEST_F(RenderPasses, ProgramsLinkWithTheNamesTypesAndLocationsTheHostUses) {
  struct Program {
    const char* what;
    GLuint program;
    std::vector<std::pair<const char*, GLenum>> uniforms;
    std::vector<std::pair<GLenum, GLint>> inputs;  // type and location of each vertex input
  };
  const Program programs[] = {
      {"depth", shadow.program, {{"depthMVP", GL_FLOAT_MAT4}}, {{GL_FLOAT_VEC3, 0}}},
      {"shaded",
       shaded.program,
       {{"myTextureSampler", GL_SAMPLER_2D},
        {"MVP", GL_FLOAT_MAT4},
        {"V", GL_FLOAT_MAT4},
        {"M", GL_FLOAT_MAT4},
        {"DepthBiasMVP", GL_FLOAT_MAT4},
        {"shadowMap", GL_SAMPLER_2D_SHADOW},
        {"LightInvDirection_worldspace", GL_FLOAT_VEC3}},
       {{GL_FLOAT_VEC3, 0}, {GL_FLOAT_VEC2, 1}, {GL_FLOAT_VEC3, 2}}},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.what);
    GLint linked = GL_FALSE;
    glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    for (const auto& [name, type] : p.uniforms) {
      const GLuint index = glGetProgramResourceIndex(p.program, GL_UNIFORM, name);
      ASSERT_NE(index, GLuint(GL_INVALID_INDEX)) << name << " is not an active uniform";
      const GLenum property = GL_TYPE;
      GLint actual = 0;
      glGetProgramResourceiv(p.program, GL_UNIFORM, index, 1, &property, 1, nullptr, &actual);
      EXPECT_EQ(GLenum(actual), type) << name;
    }
    GLint inputCount = 0;
    glGetProgramInterfaceiv(p.program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &inputCount);
    std::vector<std::pair<GLenum, GLint>> inputs;
    for (GLint i = 0; i < inputCount; ++i) {
      const GLenum properties[2] = {GL_TYPE, GL_LOCATION};
      GLint values[2] = {};
      glGetProgramResourceiv(p.program, GL_PROGRAM_INPUT, GLuint(i), 2, properties, 2, nullptr,
                             values);
      inputs.emplace_back(GLenum(values[0]), values[1]);
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(inputs, p.inputs);
  }
  // The record holds the locations of its own program.
  EXPECT_EQ(shadow.lightMvpLocation, glGetUniformLocation(shadow.program, "depthMVP"));
  EXPECT_EQ(shaded.shadowMapLocation, glGetUniformLocation(shaded.program, "shadowMap"));
  EXPECT_EQ(shaded.lightEyeLocation,
            glGetUniformLocation(shaded.program, "LightInvDirection_worldspace"));
}

TEST_F(RenderPasses, ShadowPassSetsEachObjectsLightMatrixThenDrawsIt) {
  CallRecorder recorder;
  renderShadowMapPass(shadow, sceneVertexArray, objects);
  recorder.stop();

  ASSERT_EQ(recorder.calls.size(), 2 * sceneObjectCount);
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    SCOPED_TRACE("object " + std::to_string(i + 1));
    const RecordedCall& matrix = recorder.calls[2 * i];
    const RecordedCall& draw = recorder.calls[2 * i + 1];
    EXPECT_EQ(matrix.function, "glUniformMatrix4fv");
    EXPECT_EQ(matrix.location, shadow.lightMvpLocation);
    EXPECT_TRUE(matrix.oneUntransposed);
    EXPECT_EQ(objects[i].lightMvp, objectLightMvp(objects[i].worldMatrix));
    EXPECT_EQ(matrix.values, floatsOf(objects[i].lightMvp));
    EXPECT_EQ(draw.function, "glDrawElements");
    EXPECT_EQ(GLuint(draw.location), objects[i].mesh->indexCount);
  }

  // What the pass leaves: its framebuffer, the map-sized viewport, its program, back faces
  // culled, and attribute array 0 of the scene's vertex array off.
  EXPECT_EQ(GLuint(integer(GL_FRAMEBUFFER_BINDING)), shadow.framebuffer);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 2048, 2048}));
  EXPECT_EQ(GLuint(integer(GL_CURRENT_PROGRAM)), shadow.program);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_EQ(GLuint(integer(GL_VERTEX_ARRAY_BINDING)), sceneVertexArray);
  GLint enabled = GL_TRUE;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, GL_FALSE);
  // The program holds the last object's light matrix.
  EXPECT_EQ(uniformMatrix(shadow.program, shadow.lightMvpLocation),
            floatsOf(objects[sceneObjectCount - 1].lightMvp));
}

// Read back from the depth map: fourteen cubes in a row across the light's view, each drawn
// where its own light matrix puts it. The middle of each one's front face (towards the
// light, +z) holds that face's depth; the gaps between them hold the floor behind, farther
// from the light.
TEST_F(RenderPasses, ShadowPassDrawsEveryObjectWithItsOwnLightMatrix) {
  std::vector<float> x(sceneObjectCount);
  for (std::size_t i = 1; i < sceneObjectCount; ++i) {
    x[i] = -9.0f + float(i - 1) * 1.4f;
    objects[i].worldMatrix = glm::translate(glm::mat4(1.0f), {x[i], 3.5f, 1});
  }
  renderShadowMapPass(shadow, sceneVertexArray, objects);
  std::vector<float> depth(std::size_t(shadowMapSize) * shadowMapSize, -1.0f);
  glBindTexture(GL_TEXTURE_2D, shadow.depthMap);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  const auto stored = [&](glm::vec3 place) {
    const int column = int(place.x * shadowMapSize);
    const int row = int(place.y * shadowMapSize);
    return depth[std::size_t(row) * shadowMapSize + std::size_t(column)];
  };
  for (std::size_t i = 1; i < sceneObjectCount; ++i) {
    SCOPED_TRACE("object " + std::to_string(i + 1) + " at x = " + std::to_string(x[i]));
    const glm::vec3 face = depthMapPlace({x[i], 3.5f, 1.5f});
    EXPECT_NEAR(stored(face), face.z, 0.0005f);
    if (i + 1 < sceneObjectCount) {
      // Between this cube and the next, the light sees past the cubes.
      const glm::vec3 gap = depthMapPlace({x[i] + 0.7f, 3.5f, 1.5f});
      EXPECT_GT(stored(gap), gap.z + 0.01f);
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderPasses, ShadedPassSetsEveryUniformAndBothUnitsForEveryObject) {
  // Each object's light matrix as the table holds it: the pass must use these, as stored.
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    objects[i].lightMvp = glm::translate(glm::mat4(0.5f), glm::vec3(float(i), 1.0f, 2.0f));
  }
  glBindVertexArray(sceneVertexArray);  // as the shadow-map pass leaves it
  CallRecorder recorder;
  renderShadedPass(shaded, objects, shadow.depthMap, 0, windowSize, windowSize);
  recorder.stop();

  EXPECT_EQ(recorder.count("glUniformMatrix4fv"), 60u);
  EXPECT_EQ(recorder.count("glUniform3f"), 15u);
  EXPECT_EQ(recorder.count("glUniform1i"), 30u);
  EXPECT_EQ(recorder.count("glDrawElements"), 15u);
  ASSERT_EQ(recorder.calls.size(), 8 * sceneObjectCount);

  // The camera was updated inside the pass; the uploads use its matrices of this update.
  ASSERT_TRUE(readCameraState().updated);
  const glm::mat4 view = cameraViewMatrix();
  const glm::mat4 projection = cameraProjectionMatrix();
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    SCOPED_TRACE("object " + std::to_string(i + 1));
    const SceneObject& object = objects[i];
    const RecordedCall* call = &recorder.calls[8 * i];
    struct Expected {
      const char* function;
      GLint location;
      std::vector<float> values;
    };
    const Expected expected[] = {
        {"glUniformMatrix4fv", shaded.mvpLocation,
         floatsOf(projection * view * object.worldMatrix)},
        {"glUniformMatrix4fv", shaded.modelLocation, floatsOf(object.worldMatrix)},
        {"glUniformMatrix4fv", shaded.viewLocation, floatsOf(view)},
        {"glUniformMatrix4fv", shaded.shadowLookupLocation,
         floatsOf(clipToTexture * object.lightMvp)},
        {"glUniform3f", shaded.lightEyeLocation, {0.0f, 15.0f, 20.0f}},
        {"glUniform1i", shaded.textureSamplerLocation, {0.0f}},
        {"glUniform1i", shaded.shadowMapLocation, {1.0f}},
        {"glDrawElements", GLint(object.mesh->indexCount), {}},
    };
    for (const Expected& e : expected) {
      EXPECT_EQ(call->function, e.function);
      EXPECT_EQ(call->location, e.location) << e.function;
      EXPECT_TRUE(call->oneUntransposed);
      expectFloatsNear(call->values, e.values, 1e-5f, e.function);
      ++call;
    }
  }

  // What the pass leaves for the particles: the window, its viewport, the program, unit 1
  // active with the depth map, unit 0 with the last object's texture, no vertex array.
  EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4),
            (std::vector<GLint>{0, 0, windowSize, windowSize}));
  EXPECT_EQ(GLuint(integer(GL_CURRENT_PROGRAM)), shaded.program);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
  EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), shadow.depthMap);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), grey);
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
  // The program holds the last object's uniforms, as the driver reads them back.
  const SceneObject& last = objects[sceneObjectCount - 1];
  expectFloatsNear(uniformMatrix(shaded.program, shaded.mvpLocation),
                   floatsOf(projection * view * last.worldMatrix), 1e-5f, "MVP");
  EXPECT_EQ(uniformMatrix(shaded.program, shaded.modelLocation), floatsOf(last.worldMatrix));
  EXPECT_EQ(uniformMatrix(shaded.program, shaded.viewLocation), floatsOf(view));
  expectFloatsNear(uniformMatrix(shaded.program, shaded.shadowLookupLocation),
                   floatsOf(clipToTextureBias * last.lightMvp), 1e-6f, "DepthBiasMVP");
  GLfloat light[3] = {};
  glGetUniformfv(shaded.program, shaded.lightEyeLocation, light);
  EXPECT_EQ(std::vector<float>(light, light + 3), (std::vector<float>{0, 15, 20}));
  GLint units[2] = {-1, -1};
  glGetUniformiv(shaded.program, shaded.textureSamplerLocation, &units[0]);
  glGetUniformiv(shaded.program, shaded.shadowMapLocation, &units[1]);
  EXPECT_EQ(units[0], 0);
  EXPECT_EQ(units[1], 1);
  // The draws left attribute arrays 0 to 2 on; the frame's end switches them off.
  glBindVertexArray(sceneVertexArray);
  for (GLuint attribute = 0; attribute < 3; ++attribute) {
    GLint enabled = GL_FALSE;
    glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE) << attribute;
    glDisableVertexAttribArray(attribute);
  }
}

TEST_F(RenderPasses, DepthMapKeepsTheNearestSurfaceSeenFromTheLight) {
  renderShadowMapPass(shadow, sceneVertexArray, objects);
  std::vector<float> depth(std::size_t(shadowMapSize) * shadowMapSize);
  glBindTexture(GL_TEXTURE_2D, shadow.depthMap);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  const auto stored = [&](glm::vec3 place) {
    const int x = int(place.x * shadowMapSize);
    const int y = int(place.y * shadowMapSize);
    return depth[std::size_t(y) * shadowMapSize + std::size_t(x)];
  };

  // Open floor: the map holds the floor's own depth, to 16 bits and a texel's slope.
  const glm::vec3 open = depthMapPlace({0, 3, -1});
  EXPECT_NEAR(stored(open), open.z, 0.0004f);
  // Floor behind the box (seen from the light): the map holds the box, nearer the light.
  const glm::vec3 hidden = depthMapPlace({3, 3, -1});
  EXPECT_LT(stored(hidden), hidden.z - 0.02f);
  // Where nothing was drawn the map stays cleared to 1.
  EXPECT_EQ(stored(depthMapPlace({-9.5f, 3, -1})), 1.0f);
}

// Read back from the window: each object in turn alone in view, a red cube among green
// ones left far below, must show red where its own matrices put it, and the place where the
// one before it stood must no longer show it.
TEST_F(RenderPasses, ShadedPassDrawsEachObjectWhereItsMatricesPutItWithItsTexture) {
  const GLuint red = solidTexture(255, 0, 0);
  const GLuint green = solidTexture(0, 255, 0);
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    objects[i].mesh = &cube;
    objects[i].texture = green;
  }
  renderFrame(objects);  // the camera's first update: where it stands and looks
  const glm::mat4 firstView = cameraViewMatrix();
  const glm::vec3 eye = readCameraState().cameraPosition;
  const glm::vec3 right(firstView[0][0], firstView[1][0], firstView[2][0]);
  const glm::vec3 up(firstView[0][1], firstView[1][1], firstView[2][1]);
  const glm::vec3 forward(-firstView[0][2], -firstView[1][2], -firstView[2][2]);
  const auto place = [&](std::size_t i) {
    return eye + 12.0f * forward + (float(i % 5) - 2.0f) * 1.8f * right +
           (float(i / 5) - 1.0f) * 1.8f * up;
  };
  const auto pixelAt = [](glm::vec3 world, const glm::mat4& viewProjection) {
    const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    const int px = int((clip.x / clip.w * 0.5f + 0.5f) * windowSize);
    const int py = int((clip.y / clip.w * 0.5f + 0.5f) * windowSize);
    std::uint8_t pixel[4] = {};
    readResolvedWindowPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return glm::ivec3(pixel[0], pixel[1], pixel[2]);
  };
  for (std::size_t shown = 0; shown < sceneObjectCount; ++shown) {
    SCOPED_TRACE("object " + std::to_string(shown + 1));
    for (std::size_t i = 0; i < sceneObjectCount; ++i) {
      objects[i].texture = i == shown ? red : green;
      const glm::vec3 where = i == shown ? place(i) : glm::vec3(float(i) * 2.0f, -50, 0);
      objects[i].worldMatrix = glm::translate(glm::mat4(1.0f), where);
    }
    renderFrame(objects);
    const glm::mat4 viewProjection = cameraProjectionMatrix() * cameraViewMatrix();
    const glm::ivec3 colour = pixelAt(place(shown), viewProjection);
    EXPECT_GT(colour.r, colour.g + 40) << colour.r << ", " << colour.g << ", " << colour.b;
    EXPECT_GT(colour.r, colour.b + 40) << colour.r << ", " << colour.g << ", " << colour.b;
    if (shown > 0) {
      const glm::ivec3 before = pixelAt(place(shown - 1), viewProjection);
      EXPECT_EQ(before, glm::ivec3(0, 0, 102)) << "the clear colour where object " << shown
                                               << " stood";
    }
  }
  glDeleteTextures(1, &red);
  glDeleteTextures(1, &green);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Whether the ray origin + t * direction, 0 < t < tMax, passes through the box lo..hi.
bool rayHitsBox(glm::vec3 origin, glm::vec3 direction, float tMax, glm::vec3 lo, glm::vec3 hi) {
  float enter = 0.0f;
  float leave = tMax;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(direction[axis]) < 1e-9f) {
      if (origin[axis] <= lo[axis] || origin[axis] >= hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - origin[axis]) / direction[axis];
    float t1 = (hi[axis] - origin[axis]) / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter < leave;
}

TEST_F(RenderPasses, BarCastsAShadowWithoutAcneOrAGapAtItsFoot) {
  // A bar 4 long (in x) on the floor: its shadow runs 4.4 units towards -z, over the floor
  // lit at a grazing angle, and part of it beyond the light's far plane.
  const glm::vec3 barLo(1.0f, 3.0f, 0.5f);
  const glm::vec3 barHi(5.0f, 4.0f, 1.5f);
  objects[1].worldMatrix = glm::scale(glm::translate(glm::mat4(1.0f), (barLo + barHi) * 0.5f),
                                      barHi - barLo);
  renderFrame(objects);
  std::vector<std::uint8_t> pixels(std::size_t(windowSize) * windowSize * 4);
  readResolvedWindowPixels(0, 0, windowSize, windowSize, GL_RGBA, GL_UNSIGNED_BYTE,
                           pixels.data());

  // Each pixel whose view ray meets the open floor is classed by a ray towards the light:
  // certainly shadowed if it passes through the bar with a margin on the sides and the top
  // (where the soft edge lies) and 0.03 above the floor at the foot; certainly lit if it
  // misses the bar by the margin; otherwise left out.
  const glm::vec3 eye = readCameraState().cameraPosition;
  const glm::mat4 toWorld = glm::inverse(cameraProjectionMatrix() * cameraViewMatrix());
  const glm::vec3 towardsLight = glm::normalize(lightEye - lightTarget);
  const glm::vec3 margin(0.06f);
  int litMin = 255, litMax = 0, shadowMin = 255, shadowMax = 0;
  int litCount = 0, shadowCount = 0;
  float nearestShadowToFoot = 100.0f;
  for (int py = 0; py < windowSize; ++py) {
    for (int px = 0; px < windowSize; ++px) {
      const glm::vec4 far = toWorld * glm::vec4((px + 0.5f) / windowSize * 2.0f - 1.0f,
                                                (py + 0.5f) / windowSize * 2.0f - 1.0f, 1.0f, 1.0f);
      const glm::vec3 ray = glm::normalize(glm::vec3(far) / far.w - eye);
      if (ray.y >= 0.0f) continue;
      const float t = (3.0f - eye.y) / ray.y;
      const glm::vec3 floorPoint = eye + t * ray;
      // The far edge, seen edge-on, blends with the background over its last samples.
      if (floorPoint.x < -4.5f || floorPoint.x > 9.5f || floorPoint.z < -5.5f ||
          floorPoint.z > 7.5f) {
        continue;
      }
      if (rayHitsBox(eye, ray, t, barLo - margin, barHi + margin)) continue;  // bar in front
      const int red = pixels[(std::size_t(py) * windowSize + std::size_t(px)) * 4];
      const glm::vec3 innerLo(barLo.x + margin.x, barLo.y + 0.03f, barLo.z);
      const glm::vec3 innerHi(barHi.x - margin.x, barHi.y - margin.y, barHi.z);
      if (rayHitsBox(floorPoint, towardsLight, 100.0f, innerLo, innerHi)) {
        shadowMin = std::min(shadowMin, red);
        shadowMax = std::max(shadowMax, red);
        ++shadowCount;
        nearestShadowToFoot = std::min(nearestShadowToFoot, barLo.z - floorPoint.z);
      } else if (!rayHitsBox(floorPoint, towardsLight, 100.0f, barLo - margin, barHi + margin)) {
        litMin = std::min(litMin, red);
        litMax = std::max(litMax, red);
        ++litCount;
      }
    }
  }
  ASSERT_GT(litCount, 5000);
  ASSERT_GT(shadowCount, 300);
  EXPECT_LT(nearestShadowToFoot, 0.2f);  // the shadowed class reaches close to the foot
  // Acne would show as dark speckles among the lit pixels, a gap under the bar as lit
  // pixels among the shadowed ones.
  EXPECT_LE(litMax - litMin, 6) << "lit floor from " << litMin << " to " << litMax;
  EXPECT_GE(litMin - shadowMax, 30) << "lit from " << litMin << ", shadow up to " << shadowMax;
  EXPECT_GT(shadowMin, 40) << "ambient light remains in the shadow";
  std::printf("floor pixels: %d lit (%d..%d), %d shadowed (%d..%d), shadow from %.2f behind "
              "the foot\n",
              litCount, litMin, litMax, shadowCount, shadowMin, shadowMax, nearestShadowToFoot);
}

}  // namespace
