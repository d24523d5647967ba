// Shader program builders: read the stage files, compile, link, print the driver's logs.
#include "shader_program.h"

#include "load_failures.h"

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

// Whether the driver has an info log for the shader or program (its length is above 0, even
// if the text is empty); the text in `text`.
bool readInfoLog(GLuint object, GetIv getIv, GetInfoLog getInfoLog, std::string& text) {
  GLint length = 0;
  getIv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return false;
  std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
  getInfoLog(object, length, nullptr, log.data());
  text = log.data();
  return true;
}

// Prints the info log of a shader or program when the driver has one (length above 0), and
// returns it; empty when there is none.
std::string printInfoLog(GLuint object, GetIv getIv, GetInfoLog getInfoLog) {
  std::string log;
  if (readInfoLog(object, getIv, getInfoLog, log)) std::printf("%s\n", log.c_str());
  return log;
}

std::string printShaderLog(GLuint shader) {
  return printInfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}
std::string printProgramLog(GLuint program) {
  return printInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

// The log's lines, each after `name` and ": ", joined by line feeds; blank lines dropped.
std::string linesNamed(const std::string& name, const std::string& log) {
  std::string named;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) {
      named += (named.empty() ? "" : "\n") + name + ": " + line;
    }
    start = end + 1;
  }
  return named.empty() ? name + ": failed, and the driver gave no log" : named;
}

// Whether the object's status (GL_COMPILE_STATUS or GL_LINK_STATUS) says it failed. Asked
// only when the driver wrote a log: a clean build writes none on the drivers the demo runs
// on, so a clean start-up asks the driver nothing more than it did.
bool failedWithLog(GLuint object, GetIv getIv, GLenum status, const std::string& log) {
  if (log.empty()) return false;
  GLint succeeded = GL_TRUE;
  getIv(object, status, &succeeded);
  return succeeded != GL_TRUE;
}

// Compiles one stage; a failed compile adds its log to `failures`, each line after the file.
void compileStage(GLuint shader, const char* path, const std::string& source,
                  LoadFailures* failures) {
  std::printf("Compiling shader : %s\n", path);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  const std::string log = printShaderLog(shader);
  if (failures != nullptr && failedWithLog(shader, glGetShaderiv, GL_COMPILE_STATUS, log)) {
    failures->push_back(linesNamed(path, log));
  }
}

struct Stage {
  GLenum type;
  const char* path;
  GLuint shader;
  std::string source;
};

// The two- and three-stage builders: the first stage is the vertex stage, whose file must
// open; any other missing file compiles as an empty source and the driver's logs say so.
// Every file that cannot be read, every failed compile and a failed link add to `failures`.
GLuint buildFromStages(std::vector<Stage>& stages, bool detachAfterLink, LoadFailures* failures) {
  const GlErrorWatch watch = watchGlErrors(failures);
  std::string files;  // "a.vertexshader + b.fragmentshader"
  for (const Stage& stage : stages) files += (files.empty() ? "" : " + ") + std::string(stage.path);
  for (Stage& stage : stages) stage.shader = glCreateShader(stage.type);
  const std::size_t failuresBefore = failures != nullptr ? failures->size() : 0;
  for (const Stage& stage : stages) {
    const std::string problem = fileProblem(stage.path);
    if (!problem.empty()) addLoadFailure(failures, stage.path, problem);
  }

  if (!readWholeFile(stages[0].path, stages[0].source)) {
    // Nothing waits for a key: the demo's window may cover the console.
    std::printf("Impossible to open %s. Are you in the right directory ? "
                "See README.md !\n", stages[0].path);
    // Nothing else would ever use these shader objects.
    for (Stage& stage : stages) glDeleteShader(stage.shader);
    return 0;
  }
  for (std::size_t i = 1; i < stages.size(); ++i) readWholeFile(stages[i].path, stages[i].source);

  for (Stage& stage : stages) compileStage(stage.shader, stage.path, stage.source, failures);

  std::printf("Linking program\n");
  const GLuint program = glCreateProgram();
  for (Stage& stage : stages) glAttachShader(program, stage.shader);
  glLinkProgram(program);
  const std::string log = printProgramLog(program);
  // A link that fails after its files failed says nothing new; otherwise its log is told
  // under the names of all the program's files.
  if (failures != nullptr && failures->size() == failuresBefore &&
      failedWithLog(program, glGetProgramiv, GL_LINK_STATUS, log)) {
    failures->push_back(linesNamed("the program of " + files, log));
  }

  if (detachAfterLink) {
    for (Stage& stage : stages) glDetachShader(program, stage.shader);
  }
  for (Stage& stage : stages) glDeleteShader(stage.shader);
  glErrorWhileLoading(watch, failures, "the program of " + files);
  return program;
}

}  // namespace

GLuint buildShaderProgram(const char* vertexPath, const char* fragmentPath,
                          LoadFailures* failures) {
  std::vector<Stage> stages = {{GL_VERTEX_SHADER, vertexPath, 0, {}},
                               {GL_FRAGMENT_SHADER, fragmentPath, 0, {}}};
  return buildFromStages(stages, false, failures);
}

GLuint buildShaderProgramWithGeometry(const char* vertexPath, const char* fragmentPath,
                                      const char* geometryPath, LoadFailures* failures) {
  std::vector<Stage> stages = {{GL_VERTEX_SHADER, vertexPath, 0, {}},
                               {GL_FRAGMENT_SHADER, fragmentPath, 0, {}},
                               {GL_GEOMETRY_SHADER, geometryPath, 0, {}}};
  return buildFromStages(stages, true, failures);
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

std::string describeComputeFailure(GLuint program, const char* computePath) {
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return {};
  // The compute shader stays attached (it was only flagged for deletion): its log is there.
  GLuint shader = 0;
  GLsizei count = 0;
  glGetAttachedShaders(program, 1, &count, &shader);
  std::string log;
  if (count == 1) {
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) readInfoLog(shader, glGetShaderiv, glGetShaderInfoLog, log);
  }
  if (log.empty()) readInfoLog(program, glGetProgramiv, glGetProgramInfoLog, log);
  return linesNamed(computePath, log);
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

bool patchShaderSource(std::string& source, const std::string& from, const std::string& to) {
  const std::size_t at = source.find(from);
  if (at == std::string::npos) return false;
  source.replace(at, from.size(), to);
  return true;
}

namespace {

const char* stageName(GLenum type) {
  switch (type) {
    case GL_VERTEX_SHADER:
      return "vertex";
    case GL_FRAGMENT_SHADER:
      return "fragment";
    case GL_GEOMETRY_SHADER:
      return "geometry";
    default:
      return "unknown";
  }
}

// The driver's log as one line: its line feeds as "; ", its trailing ones dropped.
std::string oneLine(std::string log) {
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
  for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at)) {
    log.replace(at, 1, "; ");
  }
  return log;
}

}  // namespace

GLuint buildProgramFromText(const std::vector<ShaderText>& stages, const char* name) {
  std::vector<GLuint> shaders;
  for (const ShaderText& stage : stages) {
    const GLuint shader = glCreateShader(stage.type);
    const char* text = stage.source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    std::string log;
    if (compiled != GL_TRUE) {
      readInfoLog(shader, glGetShaderiv, glGetShaderInfoLog, log);
      std::fprintf(stderr, "room_demo: %s: the %s stage did not compile: %s\n", name,
                   stageName(stage.type), oneLine(log).c_str());
    }
    shaders.push_back(shader);
  }
  const GLuint program = glCreateProgram();
  for (GLuint shader : shaders) glAttachShader(program, shader);
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    std::string log;
    readInfoLog(program, glGetProgramiv, glGetProgramInfoLog, log);
    std::fprintf(stderr, "room_demo: %s did not link: %s\n", name, oneLine(log).c_str());
  }
  for (GLuint shader : shaders) {
    glDetachShader(program, shader);
    glDeleteShader(shader);
  }
  return program;
}
