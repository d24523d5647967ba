// OBJ reader: the accepted subset, what is skipped, failures and their messages.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "obj_reader.h"
#include "obj_reader_reference.h"
#include "test_files.h"

namespace {

const std::string fixtures = TEST_DATA_DIR "/obj/";
const std::string parserMessage =
    "File can't be read by our simple parser :-( Try exporting with other options\n";

// Floats printed with 9 significant digits, so -0 and 0 differ and every float is exact.
std::string shown(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

template <int N>
std::vector<std::string> shown(const std::vector<glm::vec<N, float>>& values) {
  std::vector<std::string> lines;
  for (const auto& value : values) {
    std::string line;
    for (int i = 0; i < N; ++i) line += (i > 0 ? " " : "") + shown(value[i]);
    lines.push_back(line);
  }
  return lines;
}

struct Read {
  bool result = false;
  std::string printed;
  MeshArrays arrays;
};

Read readFile(const std::string& path, MeshArrays start = MeshArrays()) {
  Read read;
  read.arrays = std::move(start);
  testing::internal::CaptureStdout();
  read.result = readObjMesh(path.c_str(), read.arrays);
  read.printed = testing::internal::GetCapturedStdout();
  return read;
}

struct ReadCase {
  const char* file;
  std::vector<std::string> positions, texCoords, normals;  // one line per corner
};

const ReadCase readCases[] = {
    // Comment, object, group, material and smoothing lines skipped; V negated, so V = 0
    // is stored as -0.
    {"textured_quad.obj",
     {"0 0 0", "1 0 0", "0 1 0", "0 1 0", "1 0 0", "1 1 0"},
     {"0 -0", "1 -0", "0 -1", "0 -1", "1 -0", "0.25 -0.75"},
     {"0 0 1", "0 0 1", "0 0 1", "0 0 1", "0 0 1", "0 0 1"}},
    {"textured_quad_crlf.obj",
     {"0 0 0", "1 0 0", "0 1 0", "0 1 0", "1 0 0", "1 1 0"},
     {"0 -0", "1 -0", "0 -1", "0 -1", "1 -0", "0.25 -0.75"},
     {"0 0 1", "0 0 1", "0 0 1", "0 0 1", "0 0 1", "0 0 1"}},
    // Values but no faces: nothing to append.
    {"values_without_faces.obj", {}, {}, {}},
    // A fourth corner is read as a header and skipped with the rest of its line.
    {"four_corner_face.obj",
     {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "1 1 0", "0 0 0"},
     {"0 -0", "0 -0", "0 -0", "0 -0", "0 -0", "0 -0"},
     {"0 0 1", "0 0 1", "0 0 1", "0 0 1", "0 0 1", "0 0 1"}},
    // "v 1 2" before a vt line keeps z = 0 and the vt line is read; a fourth value on a v
    // or vt line is read as a header and skipped.
    {"short_and_long_value_lines.obj",
     {"1 2 0", "4 5 6", "1 2 0"},
     {"0.25 -0.75", "0.5 -0.5", "0.25 -0.75"},
     {"0 1 0", "0 1 0", "0 1 0"}},
    // Headers match whole and case-sensitively: V, Vt, vx, vtt, F, fa ... are skipped.
    {"case_sensitive_headers.obj",
     {"1 2 3", "1 2 3", "1 2 3"},
     {"0.5 -0.25", "0.5 -0.25", "0.5 -0.25"},
     {"0 0 1", "0 0 1", "0 0 1"}},
};

TEST(ObjReader, readsTheSubsetAndSkipsTheRest) {
  for (const ReadCase& expected : readCases) {
    SCOPED_TRACE(expected.file);
    const std::string path = fixtures + expected.file;
    const Read read = readFile(path);
    EXPECT_TRUE(read.result);
    EXPECT_EQ(read.printed, "Loading OBJ file " + path + "...\n");
    EXPECT_EQ(shown(read.arrays.positions), expected.positions);
    EXPECT_EQ(shown(read.arrays.texCoords), expected.texCoords);
    EXPECT_EQ(shown(read.arrays.normals), expected.normals);
    EXPECT_TRUE(read.arrays.indices.empty());
  }
}

TEST(ObjReader, crlfFileReadsBitForBitLikeTheLfFile) {
  const Read lf = readFile(fixtures + "textured_quad.obj");
  const Read crlf = readFile(fixtures + "textured_quad_crlf.obj");
  ASSERT_EQ(lf.arrays.positions.size(), 6u);
  EXPECT_EQ(0, std::memcmp(lf.arrays.positions.data(), crlf.arrays.positions.data(), 6 * 12));
  EXPECT_EQ(0, std::memcmp(lf.arrays.texCoords.data(), crlf.arrays.texCoords.data(), 6 * 8));
  EXPECT_EQ(0, std::memcmp(lf.arrays.normals.data(), crlf.arrays.normals.data(), 6 * 12));
  EXPECT_TRUE(std::signbit(lf.arrays.texCoords[0].y));
}

// Faces that are not three full triples, and indices that name no entry: the parser
// message, then the file, the line and the reason, false, and the destination exactly as it
// was (here with one entry already).
TEST(ObjReader, rejectedFilesLeaveTheDestinationUnchanged) {
  const struct {
    const char* file;
    const char* where;  // what follows "<path>, line "
  } rejected[] = {
      {"face_without_texcoords.obj",
       "5: a triangle of v//vn corners; the reader takes triangles of v/vt/vn corners"},
      {"face_index_zero.obj", "7: position index 0 of corner 2 is out of range: "
                              "the file has 3 v entries"},
      {"face_index_negative.obj", "7: position index -1 of corner 2 is out of range: "
                                  "the file has 3 v entries"},
      {"face_position_beyond.obj", "7: position index 4 of corner 2 is out of range: "
                                   "the file has 3 v entries"},
      {"face_texcoord_beyond.obj", "7: texture coordinate index 2 of corner 2 is out of range: "
                                   "the file has 1 vt entry"},
      {"face_normal_beyond.obj", "7: normal index 2 of corner 2 is out of range: "
                                 "the file has 1 vn entry"},
  };
  for (const auto& file : rejected) {
    SCOPED_TRACE(file.file);
    const std::string path = fixtures + file.file;
    MeshArrays start;
    start.positions = {glm::vec3(7.0f)};
    start.texCoords = {glm::vec2(7.0f)};
    start.normals = {glm::vec3(7.0f)};
    start.indices = {7};
    const Read read = readFile(path, start);
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.printed, "Loading OBJ file " + path + "...\n" + parserMessage + path +
                                ", line " + file.where + "\n");
    EXPECT_EQ(shown(read.arrays.positions), std::vector<std::string>{"7 7 7"});
    EXPECT_EQ(shown(read.arrays.texCoords), std::vector<std::string>{"7 7"});
    EXPECT_EQ(shown(read.arrays.normals), std::vector<std::string>{"7 7 7"});
    EXPECT_EQ(read.arrays.indices, std::vector<std::uint16_t>{7});
  }
}

// The line after the parser's message names the face at fault as exported files hold it:
// the face forms outside the subset, and the first out-of-range index in file order.
TEST(ObjReader, refusalNamesTheLineAndTheReason) {
  const std::string values = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 2 0\nvt 0 0\nvn 0 0 1\n";
  const std::string triangle = "f 1/1/1 2/1/1 3/1/1\n";
  const std::string takes = "; the reader takes triangles of v/vt/vn corners";
  const struct {
    const char* name;
    std::string text;
    std::string said;  // what follows "<path>, line "
  } cases[] = {
      {"quad_v", values + triangle + "f 1 2 3 4\n", "9: a quad of v corners" + takes},
      {"quad_v_vt", values + "f 1/1 2/1 3/1 4/1\n", "8: a quad of v/vt corners" + takes},
      {"quad_v_vn", values + triangle + triangle + "f 1//1 2//1 3//1 4//1\n",
       "10: a quad of v//vn corners" + takes},
      {"polygon_v", values + "f 1 2 3 4 5\n", "8: a polygon of 5 v corners" + takes},
      {"triangle_v_vt", values + "f 1/1 2/1 3/1\n", "8: a triangle of v/vt corners" + takes},
      {"mixed", values + "f 1/1/1 2//1 3/1\n",
       "8: a triangle of mixed corners (v/vt/vn, v//vn, v/vt)" + takes},
      {"two_corners", values + "f 1/1/1 2/1/1\n# the end\n",
       "8: a face of 2 v/vt/vn corners" + takes},
      {"not_indices", values + "f 1/1/1 a/1/1 3/1/1\n",
       "8: corner 2 of the face, \"a/1/1\", is not a v/vt/vn index triple" + takes},
      {"no_corners", values + "f\n", "8: a face without corners" + takes},
      // Lines count from 1 whatever else they hold: blank lines, comments, CRLF ends.
      {"crlf_and_blank_lines",
       "# model\r\n\r\nv 0 0 0\r\nvt 0 0\r\nvn 0 0 1\r\n\r\nf 1//1 1//1 1//1\r\n",
       "7: a triangle of v//vn corners" + takes},
      // Indices are checked once the whole file is read: a face may name a later entry, and
      // the first face in file order with an index that names none is the one told.
      {"later_face_out_of_range",
       "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 1/1/1\nv 1 0 0\nf 1/1/1 1/1/1 1/1/3\n",
       "6: normal index 3 of corner 3 is out of range: the file has 1 vn entry"},
      {"no_texcoords_at_all", "v 0 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n",
       "3: texture coordinate index 1 of corner 1 is out of range: the file has 0 vt entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeTemporary(std::string(c.name) + ".obj", c.text);
    const Read read = readFile(path);
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.printed, "Loading OBJ file " + path + "...\n" + parserMessage + path +
                                ", line " + c.said + "\n");
    EXPECT_TRUE(read.arrays.positions.empty());
  }
}

TEST(ObjReader, missingFileReportsAndReturnsFalse) {
  const std::string path = fixtures + "no_such_model.obj";
  const Read read = readFile(path);
  EXPECT_FALSE(read.result);
  EXPECT_EQ(read.printed, "Loading OBJ file " + path +
                              "...\nImpossible to open the file ! Are you in the right path ? "
                              "See README.md for details\n");
  EXPECT_TRUE(read.arrays.positions.empty());
}

// Lines too long for the reader's buffers: an unrecognised line is skipped 999 characters
// at a time, so what follows is read as tokens; a header longer than 127 characters is no
// keyword and its whole line is skipped.
TEST(ObjReader, longLinesAndLongHeaders) {
  const std::string tail = "vt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n";
  struct LongLine {
    const char* name;
    std::string text;
    const char* position;  // the one position the face names
  };
  const LongLine cases[] = {
      // 999 characters after "#" are skipped; "v 5 5 5" is read from the same line.
      {"skip999", "#" + std::string(" ") + std::string(997, 'x') + " v 5 5 5\nv 9 9 9\n" + tail,
       "5 5 5"},
      // 998 characters and the line feed fit in one skip: the whole line goes.
      {"skip998", "#" + std::string(998, 'x') + "\nv 9 9 9\n" + tail, "9 9 9"},
      {"header200", "v" + std::string(199, 'x') + " 5 5 5\nv 9 9 9\n" + tail, "9 9 9"},
      {"header128", std::string(128, 'v') + " 5 5 5\nv 9 9 9\n" + tail, "9 9 9"},
      {"header127", std::string(127, 'v') + " 5 5 5\nv 9 9 9\n" + tail, "9 9 9"},
  };
  for (const LongLine& line : cases) {
    SCOPED_TRACE(line.name);
    const Read read = readFile(writeTemporary(std::string(line.name) + ".obj", line.text));
    EXPECT_TRUE(read.result);
    EXPECT_EQ(shown(read.arrays.positions), std::vector<std::string>(3, line.position));
  }
}

// A locale with a decimal comma changes what scanf reads; the reader reads '.' anyway.
TEST(ObjReader, decimalPointWhateverTheLocale) {
#if defined(_WIN32)
  // Windows knows its locales by name; German writes a decimal comma.
  if (std::setlocale(LC_ALL, "German_Germany.1252") == nullptr) {
    FAIL() << "the German locale German_Germany.1252 could not be set: the test cannot run";
  }
#else
  const std::string localeDirectory = testing::TempDir() + "locales";
  // localedef also fails on mere warnings: whether the locale loads is what counts.
  const std::string command = "mkdir -p " + localeDirectory + " && localedef -i de_DE -f UTF-8 " +
                              localeDirectory + "/de_DE.UTF-8 >/dev/null 2>&1";
  const int localedefStatus = std::system(command.c_str());
  setenv("LOCPATH", localeDirectory.c_str(), 1);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    unsetenv("LOCPATH");
    // Without the locale the test cannot run, and a test that cannot run fails.
    FAIL() << "no de_DE.UTF-8 locale could be made in " << localeDirectory << " (`" << command
           << "` returned " << localedefStatus
           << "): localedef needs the locales package's data in /usr/share/i18n "
              "(bash tools/install-deps.sh installs it)";
  }
#endif
  float comma = 0.0f;
  std::sscanf("0,25", "%f", &comma);
  EXPECT_EQ(comma, 0.25f);  // the locale is in force

  const Read read = readFile(fixtures + "textured_quad.obj");
  MeshArrays reference;
  testing::internal::CaptureStdout();
  readObjMeshReference((fixtures + "textured_quad.obj").c_str(), reference);
  testing::internal::GetCapturedStdout();
  // Numbers the scanner hands on to the library's conversion: more than 19 digits, a
  // hexadecimal one, one below float's range.
  const Read converted = readFile(writeTemporary(
      "library_numbers.obj",
      "v 0.2500000000000000000000001 0x1.8p-1 -1e-50\nvt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n"));
  std::setlocale(LC_ALL, "C");
#if !defined(_WIN32)
  unsetenv("LOCPATH");
#endif

  EXPECT_EQ(shown(read.arrays.texCoords).back(), "0.25 -0.75");
  EXPECT_EQ(shown(reference.texCoords).back(), "0.25 -0.75");
  EXPECT_TRUE(converted.result);
  EXPECT_EQ(shown(converted.arrays.positions), std::vector<std::string>(3, "0.25 0.75 -0"));
}

}  // namespace
