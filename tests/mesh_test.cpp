// Mesh buffers on the real driver: uploads read back, attribute state after each draw,
// pixels drawn, empty meshes, independent loads, release, and the 16-bit vertex limit.
#include "mesh.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shader_program.h"
#include "test_files.h"

namespace {

const std::string quadPath = TEST_DATA_DIR "/obj/textured_quad.obj";

template <typename T>
std::vector<T> bufferContents(GLenum target, GLuint buffer) {
  glBindBuffer(target, buffer);
  GLint64 size = 0;
  glGetBufferParameteri64v(target, GL_BUFFER_SIZE, &size);
  std::vector<T> values(static_cast<std::size_t>(size) / sizeof(T));
  if (size > 0) glGetBufferSubData(target, 0, size, values.data());
  return values;
}

std::vector<float> floats(GLuint buffer) { return bufferContents<float>(GL_ARRAY_BUFFER, buffer); }
std::vector<std::uint16_t> indices(GLuint buffer) {
  return bufferContents<std::uint16_t>(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

GLint attribute(GLuint index, GLenum name) {
  GLint value = 0;
  glGetVertexAttribiv(index, name, &value);
  return value;
}

GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

Mesh loadQuietly(const std::string& path, std::string* printed = nullptr) {
  testing::internal::CaptureStdout();
  const Mesh mesh = loadMesh(path.c_str());
  const std::string text = testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = text;
  return mesh;
}

// Each test draws into a 64x64 colour target under its own vertex array object, with a
// program that paints position-only geometry white, and collects the driver's error
// messages.
class MeshTest : public testing::Test {
 protected:
  void SetUp() override {
    errors.clear();
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(
        [](GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
          if (type == GL_DEBUG_TYPE_ERROR) errors.push_back(message);
        },
        nullptr);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 64, 64);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    testing::internal::CaptureStdout();
    program = buildShaderProgram(TEST_DATA_DIR "/shaders/position.vert",
                                 TEST_DATA_DIR "/shaders/white.frag");
    testing::internal::GetCapturedStdout();
    glUseProgram(program);
  }

  void TearDown() override {
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &colour);
    glDeleteVertexArrays(1, &vertexArray);
    glDebugMessageCallback(nullptr, nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Red channel of the pixel at (x, y) of the colour target.
  int red(int x, int y) {
    unsigned char pixel[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return pixel[0];
  }

  static std::vector<std::string> errors;
  GLuint vertexArray = 0, colour = 0, framebuffer = 0, program = 0;
};

std::vector<std::string> MeshTest::errors;

// The quad's six corners share two: four vertices, six indices, in the reader's order.
TEST_F(MeshTest, loadMeshUploadsTheIndexedModel) {
  std::string printed;
  Mesh mesh = loadQuietly(quadPath, &printed);
  EXPECT_EQ(printed, "Loading OBJ file " + quadPath + "...\n");
  EXPECT_EQ(mesh.indexCount, 6u);  // indices, not triangles or bytes
  EXPECT_EQ(floats(mesh.positionBuffer),
            (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(floats(mesh.texCoordBuffer), (std::vector<float>{0, -0.0f, 1, -0.0f, 0, -1, 0.25f, -0.75f}));
  EXPECT_EQ(floats(mesh.normalVectorBuffer),
            (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(indices(mesh.indexBuffer), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
  releaseMesh(mesh);
}

// Each upload leaves its buffer bound, and the normals are the last array uploaded.
TEST_F(MeshTest, uploadsLeaveTheirBuffersBound) {
  Mesh mesh = loadQuietly(quadPath);
  EXPECT_EQ(static_cast<GLuint>(integer(GL_ARRAY_BUFFER_BINDING)), mesh.normalVectorBuffer);
  EXPECT_EQ(static_cast<GLuint>(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)), mesh.indexBuffer);
  releaseMesh(mesh);
}

TEST_F(MeshTest, drawMeshTexturedLeavesAttributesZeroToTwoEnabled) {
  Mesh mesh = loadQuietly(quadPath);
  for (GLuint i = 0; i < 3; ++i) ASSERT_EQ(attribute(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
  drawMeshTextured(mesh);

  const GLuint buffers[3] = {mesh.positionBuffer, mesh.texCoordBuffer, mesh.normalVectorBuffer};
  const GLint sizes[3] = {3, 2, 3};
  for (GLuint i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(attribute(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(static_cast<GLuint>(attribute(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)), buffers[i]);
    EXPECT_EQ(attribute(i, GL_VERTEX_ATTRIB_ARRAY_SIZE), sizes[i]);
    EXPECT_EQ(attribute(i, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
    EXPECT_EQ(attribute(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
    EXPECT_EQ(attribute(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 0);
  }
  EXPECT_EQ(static_cast<GLuint>(integer(GL_ARRAY_BUFFER_BINDING)), mesh.normalVectorBuffer);
  EXPECT_EQ(static_cast<GLuint>(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)), mesh.indexBuffer);
  // The quad covers the upper right quarter of clip space, and only that.
  EXPECT_EQ(red(48, 48), 255);
  EXPECT_EQ(red(16, 16), 0);
  EXPECT_EQ(red(48, 16), 0);
  EXPECT_TRUE(errors.empty()) << errors.front();
  releaseMesh(mesh);
}

TEST_F(MeshTest, drawMeshDepthDisablesAttributeZeroOnly) {
  Mesh mesh = loadQuietly(quadPath);
  drawMeshTextured(mesh);
  glClear(GL_COLOR_BUFFER_BIT);
  drawMeshDepth(mesh);
  EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
  EXPECT_EQ(static_cast<GLuint>(attribute(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)), mesh.positionBuffer);
  EXPECT_EQ(attribute(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);  // not touched
  EXPECT_EQ(attribute(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
  EXPECT_EQ(static_cast<GLuint>(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)), mesh.indexBuffer);
  EXPECT_EQ(red(48, 48), 255);
  EXPECT_EQ(red(16, 16), 0);
  EXPECT_TRUE(errors.empty()) << errors.front();
  releaseMesh(mesh);
}

// A missing model gives four buffers with empty stores; both draws draw nothing and raise
// no GL error.
TEST_F(MeshTest, emptyMeshDrawsNothingWithoutError) {
  const std::string missing = TEST_DATA_DIR "/obj/no_such_model.obj";
  std::string printed;
  Mesh mesh = loadQuietly(missing, &printed);
  EXPECT_EQ(printed, "Loading OBJ file " + missing +
                         "...\nImpossible to open the file ! Are you in the right path ? "
                         "See README.md for details\n");
  EXPECT_EQ(mesh.indexCount, 0u);
  for (GLuint buffer : {mesh.positionBuffer, mesh.texCoordBuffer, mesh.normalVectorBuffer}) {
    EXPECT_NE(buffer, 0u);
    EXPECT_TRUE(floats(buffer).empty());
  }
  EXPECT_NE(mesh.indexBuffer, 0u);
  EXPECT_TRUE(indices(mesh.indexBuffer).empty());

  drawMeshTextured(mesh);
  drawMeshDepth(mesh);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(red(48, 48), 0);
  releaseMesh(mesh);
}

TEST_F(MeshTest, twoLoadsOfOneFileAreIndependentCopies) {
  Mesh first = loadQuietly(quadPath);
  Mesh second = loadQuietly(quadPath);
  const GLuint firstBuffers[4] = {first.positionBuffer, first.texCoordBuffer,
                                  first.normalVectorBuffer, first.indexBuffer};
  const GLuint secondBuffers[4] = {second.positionBuffer, second.texCoordBuffer,
                                   second.normalVectorBuffer, second.indexBuffer};
  for (GLuint a : firstBuffers) {
    for (GLuint b : secondBuffers) EXPECT_NE(a, b);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(floats(firstBuffers[i]), floats(secondBuffers[i]));
  EXPECT_EQ(indices(first.indexBuffer), indices(second.indexBuffer));
  EXPECT_EQ(first.indexCount, second.indexCount);
  releaseMesh(first);
  releaseMesh(second);
}

// Release deletes the mesh's four buffers, in the order position, texture coordinate,
// normal, element, zeroes its record, and leaves every other buffer alone.
TEST_F(MeshTest, releaseMeshDeletesExactlyItsFourBuffers) {
  Mesh released = loadQuietly(quadPath);
  Mesh kept = loadQuietly(quadPath);
  const std::vector<GLuint> names = {released.positionBuffer, released.texCoordBuffer,
                                     released.normalVectorBuffer, released.indexBuffer};

  static std::vector<GLuint> deleted;
  static PFNGLDELETEBUFFERSPROC realDeleteBuffers;
  deleted.clear();
  realDeleteBuffers = __glewDeleteBuffers;
  __glewDeleteBuffers = [](GLsizei count, const GLuint* buffers) {
    deleted.insert(deleted.end(), buffers, buffers + count);
    realDeleteBuffers(count, buffers);
  };
  releaseMesh(released);
  __glewDeleteBuffers = realDeleteBuffers;

  EXPECT_EQ(deleted, names);
  for (GLuint name : names) EXPECT_FALSE(glIsBuffer(name)) << name;
  for (GLuint name : {kept.positionBuffer, kept.texCoordBuffer, kept.normalVectorBuffer,
                      kept.indexBuffer}) {
    EXPECT_TRUE(glIsBuffer(name)) << name;
  }
  // The other mesh's stores are untouched.
  EXPECT_EQ(floats(kept.positionBuffer), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(indices(kept.indexBuffer), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(released.positionBuffer, 0u);
  EXPECT_EQ(released.texCoordBuffer, 0u);
  EXPECT_EQ(released.normalVectorBuffer, 0u);
  EXPECT_EQ(released.indexBuffer, 0u);
  EXPECT_EQ(released.indexCount, 0u);
  releaseMesh(released);  // a second release is harmless
  releaseMesh(kept);
}

// A model of `count` distinct vertices: v i has position (i % 256, i / 256, 0); faces
// walk the vertices three at a time, wrapping round at the end.
std::string modelWithVertices(int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "v %d %d 0\n", i % 256, i / 256);
    text += line;
  }
  text += "vt 0.5 0.5\nvn 0 0 1\n";
  for (int first = 0; first < count; first += 3) {
    std::snprintf(line, sizeof line, "f %d/1/1 %d/1/1 %d/1/1\n", first + 1,
                  (first + 1) % count + 1, (first + 2) % count + 1);
    text += line;
  }
  return text;
}

// 65,536 distinct vertices is the most 16-bit indices address: loaded, every index right.
TEST_F(MeshTest, modelWithSixtyFiveThousandFiveHundredThirtySixVerticesLoads) {
  const int count = 65536;
  Mesh mesh = loadQuietly(writeTemporary("vertices65536.obj", modelWithVertices(count)));
  const std::vector<float> positions = floats(mesh.positionBuffer);
  const std::vector<std::uint16_t> corners = indices(mesh.indexBuffer);
  ASSERT_EQ(positions.size(), 3u * count);
  ASSERT_EQ(corners.size(), mesh.indexCount);
  ASSERT_EQ(mesh.indexCount, 3u * 21846);
  for (std::size_t corner = 0; corner < corners.size(); ++corner) {
    // The vertex this corner names in the file, by the face walk above.
    const int first = static_cast<int>(corner / 3) * 3;
    const int vertex = (first + static_cast<int>(corner % 3)) % count;
    const std::size_t k = corners[corner];
    ASSERT_EQ(positions[3 * k], float(vertex % 256)) << "corner " << corner;
    ASSERT_EQ(positions[3 * k + 1], float(vertex / 256)) << "corner " << corner;
  }
  EXPECT_EQ(corners[65535], 65535);
  releaseMesh(mesh);
}

// One more and the indices would wrap onto the wrong vertices: refused with one line
// naming the file and the count, and loaded as an empty mesh.
TEST_F(MeshTest, modelWithSixtyFiveThousandFiveHundredThirtySevenVerticesIsRefused) {
  const std::string path = writeTemporary("vertices65537.obj", modelWithVertices(65537));
  std::string printed;
  Mesh mesh = loadQuietly(path, &printed);
  EXPECT_EQ(printed, "Loading OBJ file " + path + "...\n" + path +
                         " has 65537 distinct vertices, more than the 65536 that 16-bit indices "
                         "can address; it is loaded as an empty mesh\n");
  EXPECT_EQ(mesh.indexCount, 0u);
  EXPECT_TRUE(floats(mesh.positionBuffer).empty());
  EXPECT_TRUE(floats(mesh.texCoordBuffer).empty());
  EXPECT_TRUE(floats(mesh.normalVectorBuffer).empty());
  EXPECT_TRUE(indices(mesh.indexBuffer).empty());
  drawMeshTextured(mesh);
  EXPECT_TRUE(errors.empty()) << errors.front();
  releaseMesh(mesh);
}

}  // namespace
