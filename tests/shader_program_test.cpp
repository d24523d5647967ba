// Shader program builders on the real driver: printed lines, logs, results, call orders,
// and the compute builder's line-by-line source.
#include "shader_program.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

const std::string shaders = TEST_DATA_DIR "/shaders/";
const std::string vertexPath = shaders + "position.vert";
const std::string fragmentPath = shaders + "white.frag";
const std::string geometryPath = shaders + "point.geom";
const std::string missingPath = shaders + "no_such_file.glsl";

GLint programValue(GLuint program, GLenum name) {
  GLint value = 0;
  glGetProgramiv(program, name, &value);
  return value;
}

std::vector<GLuint> attachedShaders(GLuint program) {
  GLuint names[8] = {};
  GLsizei count = 0;
  glGetAttachedShaders(program, 8, &count, names);
  return std::vector<GLuint>(names, names + count);
}

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length), '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, &log[0]);
  return log.c_str();
}

std::string programLog(GLuint program) {
  GLint length = programValue(program, GL_INFO_LOG_LENGTH);
  std::string log(static_cast<std::size_t>(length), '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, &log[0]);
  return log.c_str();
}

std::string shaderSource(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
  std::string source(static_cast<std::size_t>(length), '\0');
  if (length > 0) glGetShaderSource(shader, length, nullptr, &source[0]);
  return source.c_str();
}

// The attached shader of the given stage.
GLuint attachedShader(GLuint program, GLenum type) {
  for (GLuint shader : attachedShaders(program)) {
    GLint shaderType = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &shaderType);
    if (static_cast<GLenum>(shaderType) == type) return shader;
  }
  return 0;
}

// The shader and program objects that exist, as the driver tells them (glIsShader,
// glIsProgram) over the first 4096 names: what a builder leaves behind shows here.
std::vector<GLuint> liveShadersAndPrograms() {
  std::vector<GLuint> live;
  for (GLuint name = 1; name <= 4096; ++name) {
    if (glIsShader(name) || glIsProgram(name)) live.push_back(name);
  }
  return live;
}

// The shader stages attached to `program`, by the driver's GL_SHADER_TYPE, in name order,
// with each shader's compile status and whether it is flagged for deletion.
struct AttachedStage {
  GLenum type;
  GLint compiled;
  GLint deleteFlagged;
  bool operator==(const AttachedStage& other) const {
    return type == other.type && compiled == other.compiled &&
           deleteFlagged == other.deleteFlagged;
  }
};
std::ostream& operator<<(std::ostream& out, const AttachedStage& stage) {
  return out << "{type 0x" << std::hex << stage.type << std::dec << ", compiled " << stage.compiled
             << ", flagged " << stage.deleteFlagged << "}";
}

// Records the builders' shader and program calls by wrapping GLEW's entry points; each
// call is forwarded to the driver.
class CallRecorder {
 public:
  CallRecorder() {
    events().clear();
    stages().clear();
    saved_ = {__glewCreateShader, __glewCompileShader, __glewCreateProgram, __glewAttachShader,
              __glewLinkProgram,  __glewDetachShader,  __glewDeleteShader};
    __glewCreateShader = [](GLenum type) {
      const GLuint shader = savedCalls().createShader(type);
      const std::map<GLenum, std::string> names = {{GL_VERTEX_SHADER, "vertex"},
                                                   {GL_FRAGMENT_SHADER, "fragment"},
                                                   {GL_GEOMETRY_SHADER, "geometry"},
                                                   {GL_COMPUTE_SHADER, "compute"}};
      stages()[shader] = names.at(type);
      events().push_back("create " + stages()[shader]);
      return shader;
    };
    __glewCompileShader = [](GLuint shader) {
      events().push_back("compile " + stages()[shader]);
      savedCalls().compileShader(shader);
    };
    __glewCreateProgram = []() {
      events().push_back("create program");
      return savedCalls().createProgram();
    };
    __glewAttachShader = [](GLuint program, GLuint shader) {
      events().push_back("attach " + stages()[shader]);
      savedCalls().attachShader(program, shader);
    };
    __glewLinkProgram = [](GLuint program) {
      events().push_back("link");
      savedCalls().linkProgram(program);
    };
    __glewDetachShader = [](GLuint program, GLuint shader) {
      events().push_back("detach " + stages()[shader]);
      savedCalls().detachShader(program, shader);
    };
    __glewDeleteShader = [](GLuint shader) {
      events().push_back("delete " + stages()[shader]);
      savedCalls().deleteShader(shader);
    };
    savedCalls() = saved_;
  }
  ~CallRecorder() {
    __glewCreateShader = saved_.createShader;
    __glewCompileShader = saved_.compileShader;
    __glewCreateProgram = saved_.createProgram;
    __glewAttachShader = saved_.attachShader;
    __glewLinkProgram = saved_.linkProgram;
    __glewDetachShader = saved_.detachShader;
    __glewDeleteShader = saved_.deleteShader;
  }
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  static std::vector<std::string>& events() {
    static std::vector<std::string> list;
    return list;
  }

 private:
  struct Calls {
    PFNGLCREATESHADERPROC createShader;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLDETACHSHADERPROC detachShader;
    PFNGLDELETESHADERPROC deleteShader;
  };
  static Calls& savedCalls() {
    static Calls calls;
    return calls;
  }
  static std::map<GLuint, std::string>& stages() {
    static std::map<GLuint, std::string> names;
    return names;
  }
  Calls saved_;
};

struct Built {
  GLuint program = 0;
  std::string printed;
};

Built buildTwoStage(const std::string& vertex, const std::string& fragment) {
  Built built;
  testing::internal::CaptureStdout();
  built.program = buildShaderProgram(vertex.c_str(), fragment.c_str());
  built.printed = testing::internal::GetCapturedStdout();
  return built;
}

Built buildCompute(const std::string& compute) {
  Built built;
  testing::internal::CaptureStdout();
  built.program = buildComputeProgram(compute.c_str());
  built.printed = testing::internal::GetCapturedStdout();
  return built;
}

TEST(ShaderProgram, validFilesPrintThreeLinesAndLink) {
  const std::vector<GLuint> liveBefore = liveShadersAndPrograms();
  CallRecorder recorder;
  const Built built = buildTwoStage(vertexPath, fragmentPath);
  EXPECT_EQ(built.printed, "Compiling shader : " + vertexPath + "\nCompiling shader : " +
                               fragmentPath + "\nLinking program\n");
  ASSERT_NE(built.program, 0u);
  EXPECT_EQ(programValue(built.program, GL_LINK_STATUS), GL_TRUE);
  EXPECT_EQ(CallRecorder::events(),
            (std::vector<std::string>{"create vertex", "create fragment", "compile vertex",
                                      "compile fragment", "create program", "attach vertex",
                                      "attach fragment", "link", "delete vertex",
                                      "delete fragment"}));
  // Deleted but still attached: the program keeps them until it goes.
  for (GLuint shader : attachedShaders(built.program)) {
    GLint deleted = 0;
    glGetShaderiv(shader, GL_DELETE_STATUS, &deleted);
    EXPECT_EQ(deleted, GL_TRUE);
  }
  EXPECT_EQ(attachedShaders(built.program).size(), 2u);
  // As the driver holds them: a compiled vertex and fragment shader, both flagged for
  // deletion, each with its file's text; nothing else new but the program.
  std::vector<AttachedStage> stages;
  for (GLuint shader : attachedShaders(built.program)) {
    AttachedStage stage{};
    GLint type = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    stage.type = GLenum(type);
    glGetShaderiv(shader, GL_COMPILE_STATUS, &stage.compiled);
    glGetShaderiv(shader, GL_DELETE_STATUS, &stage.deleteFlagged);
    stages.push_back(stage);
  }
  std::sort(stages.begin(), stages.end(),
            [](const AttachedStage& a, const AttachedStage& b) { return a.type < b.type; });
  EXPECT_EQ(stages, (std::vector<AttachedStage>{{GL_FRAGMENT_SHADER, GL_TRUE, GL_TRUE},
                                                {GL_VERTEX_SHADER, GL_TRUE, GL_TRUE}}));
  const GLuint vertex = attachedShader(built.program, GL_VERTEX_SHADER);
  EXPECT_EQ(shaderSource(vertex).find("#version"), 0u) << shaderSource(vertex);
  std::vector<GLuint> expectedLive = liveBefore;
  expectedLive.push_back(built.program);
  for (GLuint shader : attachedShaders(built.program)) expectedLive.push_back(shader);
  std::sort(expectedLive.begin(), expectedLive.end());
  EXPECT_EQ(liveShadersAndPrograms(), expectedLive);
  glDeleteProgram(built.program);
  // Flagged for deletion, the shaders go with the program.
  EXPECT_EQ(liveShadersAndPrograms(), liveBefore);
}

TEST(ShaderProgram, missingVertexFileReportsAndReturnsZero) {
  const std::vector<GLuint> liveBefore = liveShadersAndPrograms();
  CallRecorder recorder;
  const Built built = buildTwoStage(missingPath, fragmentPath);
  EXPECT_EQ(built.program, 0u);
  EXPECT_EQ(built.printed, "Impossible to open " + missingPath +
                               ". Are you in the right directory ? See README.md !\n");
  for (const std::string& event : CallRecorder::events()) {
    EXPECT_EQ(event.find("compile"), std::string::npos) << event;
    EXPECT_EQ(event.find("program"), std::string::npos) << event;
  }

  testing::internal::CaptureStdout();
  const GLuint withGeometry = buildShaderProgramWithGeometry(missingPath.c_str(), fragmentPath.c_str(),
                                                            geometryPath.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Impossible to open " + missingPath +
                ". Are you in the right directory ? See README.md !\n");
  EXPECT_EQ(withGeometry, 0u);
  // Nothing is left behind in the driver.
  EXPECT_EQ(liveShadersAndPrograms(), liveBefore);
}

// A missing fragment file is compiled as empty source: no open-failure message, its
// compile line with its path, the driver's compile and link logs, a program all the same.
TEST(ShaderProgram, missingFragmentFileCompilesEmptySource) {
  const Built built = buildTwoStage(vertexPath, missingPath);
  ASSERT_NE(built.program, 0u);
  EXPECT_EQ(programValue(built.program, GL_LINK_STATUS), GL_FALSE);
  const GLuint fragment = attachedShader(built.program, GL_FRAGMENT_SHADER);
  EXPECT_EQ(shaderSource(fragment), "");
  const std::string fragmentLog = shaderLog(fragment);
  const std::string linkLog = programLog(built.program);
  EXPECT_FALSE(fragmentLog.empty());
  EXPECT_FALSE(linkLog.empty());
  EXPECT_EQ(built.printed, "Compiling shader : " + vertexPath + "\nCompiling shader : " +
                               missingPath + "\n" + fragmentLog + "\nLinking program\n" +
                               linkLog + "\n");
  glDeleteProgram(built.program);
}

// Logs come right after the line of their stage: an error, and a warning on a compile that
// succeeds.
TEST(ShaderProgram, compileLogsFollowTheirStage) {
  // Mesa's shader cache skips compiling a source it has compiled before, and then has no
  // warning to report: the warning shader gets a comment that makes its text new.
  std::string warning;
  std::FILE* file = std::fopen((shaders + "warning.vert").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  for (int c; (c = std::fgetc(file)) != EOF;) warning.push_back(static_cast<char>(c));
  std::fclose(file);
  warning += "// " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "\n";

  for (const std::string& path : {shaders + "syntax_error.vert", writeTemporary("warning.vert", warning)}) {
    SCOPED_TRACE(path);
    const Built built = buildTwoStage(path, fragmentPath);
    ASSERT_NE(built.program, 0u);
    const std::string vertexLog = shaderLog(attachedShader(built.program, GL_VERTEX_SHADER));
    const std::string linkLog = programLog(built.program);
    EXPECT_FALSE(vertexLog.empty());
    EXPECT_EQ(built.printed, "Compiling shader : " + path + "\n" + vertexLog +
                                 "\nCompiling shader : " + fragmentPath + "\nLinking program\n" +
                                 (linkLog.empty() ? "" : linkLog + "\n"));
    glDeleteProgram(built.program);
  }
}

// A driver that reports a log length of 1 (an empty log and its terminator) gets an empty
// line printed; the length query is wrapped to report that.
TEST(ShaderProgram, logLengthOfOnePrintsAnEmptyLine) {
  static PFNGLGETSHADERIVPROC realGetShaderiv;
  realGetShaderiv = __glewGetShaderiv;
  __glewGetShaderiv = [](GLuint shader, GLenum name, GLint* value) {
    realGetShaderiv(shader, name, value);
    if (name == GL_INFO_LOG_LENGTH) *value = 1;
  };
  const Built built = buildTwoStage(vertexPath, fragmentPath);
  __glewGetShaderiv = realGetShaderiv;
  EXPECT_EQ(built.printed, "Compiling shader : " + vertexPath + "\n\nCompiling shader : " +
                               fragmentPath + "\n\nLinking program\n");
  glDeleteProgram(built.program);
}

TEST(ShaderProgram, geometryProgramCompilesThreeStagesAndDetachesThem) {
  const std::vector<GLuint> liveBefore = liveShadersAndPrograms();
  CallRecorder recorder;
  testing::internal::CaptureStdout();
  const GLuint program = buildShaderProgramWithGeometry(vertexPath.c_str(), fragmentPath.c_str(),
                                                        geometryPath.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Compiling shader : " + vertexPath + "\nCompiling shader : " + fragmentPath +
                "\nCompiling shader : " + geometryPath + "\nLinking program\n");
  ASSERT_NE(program, 0u);
  EXPECT_EQ(programValue(program, GL_LINK_STATUS), GL_TRUE);
  EXPECT_TRUE(attachedShaders(program).empty());
  EXPECT_EQ(CallRecorder::events(),
            (std::vector<std::string>{
                "create vertex", "create fragment", "create geometry", "compile vertex",
                "compile fragment", "compile geometry", "create program", "attach vertex",
                "attach fragment", "attach geometry", "link", "detach vertex", "detach fragment",
                "detach geometry", "delete vertex", "delete fragment", "delete geometry"}));
  // Detached and deleted, the three shaders are gone from the driver: only the program is
  // new.
  std::vector<GLuint> expectedLive = liveBefore;
  expectedLive.push_back(program);
  std::sort(expectedLive.begin(), expectedLive.end());
  EXPECT_EQ(liveShadersAndPrograms(), expectedLive);
  glDeleteProgram(program);
  EXPECT_EQ(liveShadersAndPrograms(), liveBefore);
}

// Each line read is followed by one line feed: a final line feed gives one more, empty
// line; an empty file gives a single line feed. The file is read in text mode: carriage
// returns stay where lines end in a line feed alone (POSIX), and a CRLF line end reads as a
// line feed where that is the system's line end (Windows).
TEST(ShaderProgram, sourceLinesGetOneLineFeedEach) {
  struct Case {
    const char* content;
    const char* source;
  };
#if defined(_WIN32)
  constexpr const char* crlfSource = "a\nb\n\n";
#else
  constexpr const char* crlfSource = "a\r\nb\r\n\n";
#endif
  const Case cases[] = {
      {"a\nb", "a\nb\n"}, {"a\nb\n", "a\nb\n\n"}, {"", "\n"}, {"\n", "\n\n"},
      {"a\r\nb\r\n", crlfSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    const std::string path = writeTemporary("lines.comp", c.content);
    testing::internal::CaptureStdout();
    EXPECT_EQ(readShaderSourceLines(path.c_str()), c.source);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(readShaderSourceLines(missingPath.c_str()), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File " + missingPath + " not found\n");
}

// The compute builder prints its two lines and never a log; the driver gets the source
// exactly as the lines were read.
TEST(ShaderProgram, computeProgramPrintsTwoLinesAndNoLogs) {
  const std::string body = "#version 450 core\nlayout(local_size_x = 1) in;\nvoid main() {}";
  struct Case {
    const char* name;
    std::string content, source;
    bool links;
  };
  const Case cases[] = {
      {"without final line feed", body, body + "\n", true},
      {"with final line feed", body + "\n", body + "\n\n", true},
      {"empty", "", "\n", false},
  };
  CallRecorder recorder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallRecorder::events().clear();
    const std::vector<GLuint> liveBefore = liveShadersAndPrograms();
    const Built built = buildCompute(writeTemporary("step.comp", c.content));
    EXPECT_EQ(built.printed, "Compiling compute shader.\nLinking program\n");
    ASSERT_NE(built.program, 0u);
    EXPECT_EQ(programValue(built.program, GL_LINK_STATUS), c.links ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(shaderSource(attachedShader(built.program, GL_COMPUTE_SHADER)), c.source);
    EXPECT_EQ(CallRecorder::events(),
              (std::vector<std::string>{"create compute", "compile compute", "create program",
                                        "attach compute", "link", "delete compute"}));
    // The compute shader, flagged for deletion, goes with its program.
    GLint flagged = GL_FALSE;
    glGetShaderiv(attachedShader(built.program, GL_COMPUTE_SHADER), GL_DELETE_STATUS, &flagged);
    EXPECT_EQ(flagged, GL_TRUE);
    glDeleteProgram(built.program);
    EXPECT_EQ(liveShadersAndPrograms(), liveBefore);
  }

  const Built broken = buildCompute(shaders + "syntax_error.comp");
  EXPECT_EQ(broken.printed, "Compiling compute shader.\nLinking program\n");
  EXPECT_NE(broken.program, 0u);
  glDeleteProgram(broken.program);

  const Built missing = buildCompute(missingPath);
  EXPECT_EQ(missing.printed,
            "File " + missingPath + " not found\nCompiling compute shader.\nLinking program\n");
  EXPECT_NE(missing.program, 0u);
  glDeleteProgram(missing.program);
}

}  // namespace

// The builder of the settings' variants: stages from text, linked, each shader detached and
// deleted; a stage that does not compile or a link that fails says so in one line each on
// standard error, naming the program, and the program is returned all the same.
TEST(ShaderProgram, programFromTextLinksItsStagesAndReportsEachFailureInOneLine) {
  const std::string vertex = readShaderSourceLines(vertexPath.c_str());
  const std::string fragment = readShaderSourceLines(fragmentPath.c_str());
  const std::string geometry = readShaderSourceLines(geometryPath.c_str());
  const std::string broken = "#version 450 core\nvoid main() { nonsense; }\n";
  const std::string noMain = "#version 450 core\nvoid helper() {}\n";
  struct Case {
    const char* name;
    std::vector<ShaderText> stages;
    GLint linked;
    std::vector<std::string> lines;  // the starts of the lines on standard error, in order
  };
  const Case cases[] = {
      {"vertex and fragment",
       {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}},
       GL_TRUE,
       {}},
      {"with a geometry stage",
       {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}, {GL_GEOMETRY_SHADER, geometry}},
       GL_TRUE,
       {}},
      {"a fragment stage that does not compile",
       {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, broken}},
       GL_FALSE,
       {"room_demo: the test's program: the fragment stage did not compile: ",
        "room_demo: the test's program did not link: "}},
      {"a geometry stage that does not compile",
       {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}, {GL_GEOMETRY_SHADER, broken}},
       GL_FALSE,
       {"room_demo: the test's program: the geometry stage did not compile: ",
        "room_demo: the test's program did not link: "}},
      {"stages that compile but do not link",
       {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, noMain}},
       GL_FALSE,
       {"room_demo: the test's program did not link: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<GLuint> liveBefore = liveShadersAndPrograms();
    testing::internal::CaptureStderr();
    const GLuint program = buildProgramFromText(c.stages, "the test's program");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(program, 0u);
    EXPECT_EQ(programValue(program, GL_LINK_STATUS), c.linked);
    EXPECT_TRUE(attachedShaders(program).empty());
    // Only the program is left: every shader it was made of is gone from the driver.
    std::vector<GLuint> expectedLive = liveBefore;
    expectedLive.push_back(program);
    std::sort(expectedLive.begin(), expectedLive.end());
    EXPECT_EQ(liveShadersAndPrograms(), expectedLive);
    glDeleteProgram(program);

    std::vector<std::string> lines;
    for (std::size_t start = 0; start < printed.size();) {
      const std::size_t end = printed.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "a line without its line feed: " << printed;
      lines.push_back(printed.substr(start, end - start));
      start = end + 1;
    }
    ASSERT_EQ(lines.size(), c.lines.size()) << printed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
      EXPECT_GT(lines[i].size(), c.lines[i].size()) << "no log after " << c.lines[i];
    }
  }
}

TEST(ShaderProgram, patchReplacesTheFirstPlaceOnlyAndLeavesTextWithoutIt) {
  struct Case {
    const char* source;
    const char* from;
    const char* to;
    bool found;
    const char* result;
  };
  const Case cases[] = {
      {"#version 450 core\nvoid main() {}\n", "#version 450 core\n",
       "#version 450 core\nuniform float scale;\n", true,
       "#version 450 core\nuniform float scale;\nvoid main() {}\n"},
      {"a = 1; a = 1;", "a = 1;", "a = 2;", true, "a = 2; a = 1;"},
      {"const float r = 0.004;", "const float r = 0.005;", "x", false, "const float r = 0.004;"},
      {"", "a", "b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string source = c.source;
    EXPECT_EQ(patchShaderSource(source, c.from, c.to), c.found);
    EXPECT_EQ(source, c.result);
  }
}
