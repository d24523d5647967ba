// A GL error raised while a file of the room is loaded is a load failure naming that file,
// even where the file itself is sound: the room's own files (in the build directory, the
// tests' working directory), loaded while the driver is made to refuse the upload.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dds_texture.h"
#include "image_texture.h"
#include "load_failures.h"
#include "shader_program.h"
#include "test_files.h"

namespace {

// Counts the driver's errors as the demo's debug reporter does, for the loaders to see.
class LoadGlError : public testing::Test {
 protected:
  void SetUp() override {
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(
        [](GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar*, const void*) {
          if (type == GL_DEBUG_TYPE_ERROR) countReportedGlError();
        },
        nullptr);
  }

  void TearDown() override {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDebugMessageCallback(nullptr, nullptr);
    while (glGetError() != GL_NO_ERROR) {
    }
  }
};

// A pixel unpack buffer of one byte: a texture upload then reads its pixels from that
// buffer, at an offset far past its end, which the driver refuses.
GLuint bindTinyUnpackBuffer() {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
  glBufferData(GL_PIXEL_UNPACK_BUFFER, 1, nullptr, GL_STATIC_DRAW);
  return buffer;
}

struct Load {
  const char* path;
  // Loads the file; returns whether the result is usable (a texture or buffers to draw).
  std::function<bool(LoadFailures&)> load;
};

const Load roomLoads[] = {
    {"texture/books/bookset.png",
     [](LoadFailures& failures) {
       GLuint texture = loadImageTexture("texture/books/bookset.png", "Failed", &failures);
       GLint width = 0;
       glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
       glDeleteTextures(1, &texture);
       return width > 0;
     }},
    {"texture/uvmap_suzanne.DDS",
     [](LoadFailures& failures) {
       GLuint texture = readDdsTexture("texture/uvmap_suzanne.DDS", &failures);
       const bool made = texture != 0;
       glDeleteTextures(1, &texture);
       return made;
     }},
};

TEST_F(LoadGlError, SoundFilesLoadWithoutFailureOrError) {
  for (const Load& load : roomLoads) {
    SCOPED_TRACE(load.path);
    const unsigned long long errorsBefore = glErrorsReported();
    LoadFailures failures;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(load.load(failures));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(failures, LoadFailures{});
    EXPECT_EQ(glErrorsReported(), errorsBefore);
  }
}

TEST_F(LoadGlError, ARefusedTextureUploadNamesItsFile) {
  for (const Load& load : roomLoads) {
    SCOPED_TRACE(load.path);
    GLuint buffer = bindTinyUnpackBuffer();
    LoadFailures failures;
    testing::internal::CaptureStdout();
    const bool usable = load.load(failures);
    testing::internal::GetCapturedStdout();
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    EXPECT_FALSE(usable);
    EXPECT_EQ(failures, LoadFailures{std::string(load.path) +
                                     ": the OpenGL driver reported an error while loading it"});
  }
}

TEST_F(LoadGlError, AFailureTheLoadNamedItselfIsNotNamedTwice) {
  // The compiler's refusal arrives as a GL error too, and the compile log already names the
  // file: no second line for it.
  const std::string broken = writeTemporary("broken.frag", "#version 330 core\nnot glsl\n");
  LoadFailures failures;
  testing::internal::CaptureStdout();
  const GLuint program =
      buildShaderProgram(TEST_DATA_DIR "/shaders/position.vert", broken.c_str(), &failures);
  testing::internal::GetCapturedStdout();
  glDeleteProgram(program);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind(broken, 0), 0u) << failures[0];
  EXPECT_EQ(failures[0].find("reported an error while loading"), std::string::npos);
}

}  // namespace
