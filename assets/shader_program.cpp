// Shader program builders: read the stage files, compile, link, print the driver's logs.
#include "shader_program.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// Reads the whole file in text mode; false when it cannot be opened.
bool readWholeFile(const char* path, std::string& text) {
  std::ifstream stream(path, std::ios::in);
  if (!stream.is_open()) return false;
  std::stringstream buffer;
  buffer << stream.rdbuf();
  text = buffer.str();
  stream.close();
  return true;
}

using GetIv = void(GLAPIENTRY*)(GLuint, GLenum, GLint*);
using GetInfoLog = void(GLAPIENTRY*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Prints the info log of a shader or program when the driver has one (length above 0).
void printInfoLog(GLuint object, GetIv getIv, GetInfoLog getInfoLog) {
  GLint length = 0;
  getIv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
  getInfoLog(object, length, nullptr, log.data());
  std::printf("%s\n", log.data());
}

void printShaderLog(GLuint shader) { printInfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }
void printProgramLog(GLuint program) { printInfoLog(program, glGetProgramiv, glGetProgramInfoLog); }

void compileStage(GLuint shader, const char* path, const std::string& source) {
  std::printf("Compiling shader : %s\n", path);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  printShaderLog(shader);
}

struct Stage {
  GLenum type;
  const char* path;
  GLuint shader;
  std::string source;
};

// The two- and three-stage builders: the first stage is the vertex stage, whose file must
// open; any other missing file compiles as an empty source and the driver's logs say so.
GLuint buildFromStages(std::vector<Stage>& stages, bool detachAfterLink) {
  for (Stage& stage : stages) stage.shader = glCreateShader(stage.type);

  if (!readWholeFile(stages[0].path, stages[0].source)) {
    // Nothing waits for a key: the demo's window may cover the console.
    std::printf("Impossible to open %s. Are you in the right directory ? "
                "See README.md !\n", stages[0].path);
    // Nothing else would ever use these shader objects.
    for (Stage& stage : stages) glDeleteShader(stage.shader);
    return 0;
  }
  for (std::size_t i = 1; i < stages.size(); ++i) readWholeFile(stages[i].path, stages[i].source);

  for (Stage& stage : stages) compileStage(stage.shader, stage.path, stage.source);

  std::printf("Linking program\n");
  const GLuint program = glCreateProgram();
  for (Stage& stage : stages) glAttachShader(program, stage.shader);
  glLinkProgram(program);
  printProgramLog(program);

  if (detachAfterLink) {
    for (Stage& stage : stages) glDetachShader(program, stage.shader);
  }
  for (Stage& stage : stages) glDeleteShader(stage.shader);
  return program;
}

}  // namespace

GLuint buildShaderProgram(const char* vertexPath, const char* fragmentPath) {
  std::vector<Stage> stages = {{GL_VERTEX_SHADER, vertexPath, 0, {}},
                               {GL_FRAGMENT_SHADER, fragmentPath, 0, {}}};
  return buildFromStages(stages, false);
}

GLuint buildShaderProgramWithGeometry(const char* vertexPath, const char* fragmentPath,
                                      const char* geometryPath) {
  std::vector<Stage> stages = {{GL_VERTEX_SHADER, vertexPath, 0, {}},
                               {GL_FRAGMENT_SHADER, fragmentPath, 0, {}},
                               {GL_GEOMETRY_SHADER, geometryPath, 0, {}}};
  return buildFromStages(stages, true);
}

std::string readShaderSourceLines(const char* path) {
  std::ifstream stream(path, std::ios::in);
  if (!stream.is_open()) {
    std::printf("File %s not found\n", path);
    return {};
  }
  std::string source;
  std::string line;
  while (!stream.eof()) {
    if (!std::getline(stream, line) && !stream.eof()) break;  // a read failure ends the text
    source += line;
    source += '\n';
  }
  stream.close();
  return source;
}

GLuint buildComputeProgram(const char* computePath) {
  const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
  const std::string source = readShaderSourceLines(computePath);

  std::cout << "Compiling compute shader." << std::endl;
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);

  std::cout << "Linking program" << std::endl;
  const GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);

  glDeleteShader(shader);
  return program;
}
