// The fast OBJ reader against the fscanf reader: the same tables, results and messages,
// bit for bit, over tricky tokens, whole-line variants and random mutations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "obj_reader.h"
#include "obj_reader_reference.h"
#include "test_files.h"

namespace {

struct Scan {
  bool result = false;
  ObjTables tables;
};

Scan scanFast(const std::string& text) {
  Scan scan;
  scan.result = scanObjText(text.data(), text.size(), scan.tables);
  return scan;
}

// The reference scans a stream of exactly the text's bytes: the bytes in memory where the C
// library can open them as a stream, otherwise a binary scratch file (so that Windows' text
// mode does not drop the carriage returns the fast reader sees).
Scan scanReference(const std::string& text) {
#if defined(_WIN32)
  std::FILE* file = openScratchFile();
  if (file != nullptr) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
  }
#else
  std::vector<char> bytes(text.begin(), text.end());
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
#endif
  Scan scan;
  if (file == nullptr) {
    ADD_FAILURE() << "no stream over the text";
    return scan;
  }
  scan.result = scanObjFileReference(file, scan.tables);
  std::fclose(file);
  return scan;
}

// The text with control and non-ASCII bytes written as escapes, for failure messages.
std::string printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text.substr(0, 400)) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    }
  }
  return text.size() > 400 ? shown + "..." : shown;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <typename T>
std::string firstDifference(const char* name, const std::vector<T>& fast,
                            const std::vector<T>& reference) {
  if (fast.size() != reference.size()) {
    return std::string(name) + ": " + std::to_string(fast.size()) + " entries, reference " +
           std::to_string(reference.size());
  }
  for (std::size_t i = 0; i < fast.size(); ++i) {
    if (std::memcmp(&fast[i], &reference[i], sizeof(T)) != 0) {
      std::string shown = std::string(name) + "[" + std::to_string(i) + "] differs:";
      for (std::size_t k = 0; k < sizeof(T) / 4; ++k) {
        std::uint32_t a, b;
        std::memcpy(&a, reinterpret_cast<const char*>(&fast[i]) + 4 * k, 4);
        std::memcpy(&b, reinterpret_cast<const char*>(&reference[i]) + 4 * k, 4);
        char part[40];
        std::snprintf(part, sizeof part, " %08X/%08X", a, b);
        shown += part;
      }
      return shown;
    }
  }
  return {};
}

testing::AssertionResult scansAlike(const std::string& text) {
  // A C library older than the number grammar's "nan(...)" token reads such a text otherwise;
  // the pinned table below says how the fast reader reads it.
  if (!referenceReadsNanSequences() && holdsNanSequence(text)) {
    return testing::AssertionSuccess() << "not compared: this scanf stops after \"nan\"";
  }
  const Scan fast = scanFast(text);
  const Scan reference = scanReference(text);
  std::string difference;
  if (fast.result != reference.result) difference = "results differ";
  if (difference.empty()) difference = firstDifference("positions", fast.tables.positions, reference.tables.positions);
  if (difference.empty()) difference = firstDifference("texCoords", fast.tables.texCoords, reference.tables.texCoords);
  if (difference.empty()) difference = firstDifference("normals", fast.tables.normals, reference.tables.normals);
  if (difference.empty()) difference = firstDifference("corners", fast.tables.corners, reference.tables.corners);
  if (difference.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << difference << " for text \"" << printable(text) << "\"";
}

#if defined(__GLIBC__)  // used by the tests built on glibc only (below)
// Number-shaped tokens where scanf's "%f" and "%d" take, give back or convert something
// unusual: signs, dangling exponents, hexadecimal floats, nan and inf spellings, lone
// '.', range limits, halfway cases of float rounding, long digit runs, garbage.
const std::vector<std::string>& trickyNumbers() {
  static const std::vector<std::string> tokens = [] {
    std::vector<std::string> list = {
        "0", "-0", "+0", "1", "-1.5", "+2.25", ".5", "-.5", "+.5", "5.", "-5.", "00.000",
        "1e5", "1E5", "1e-5", "1e+5", "1e", "1E", "1e+", "1e-", "1ex", "1e+x", "1.5e3.2",
        "1e5e5", "1e+-5", "-1e-0", ".e5", "0e5", "00e5", "0.0e0", "1.e3", ".1e1", "e5", "E",
        "0x1p3", "0X1.8P-2", "0x", "0X", "0xg", "0x.", "0x.p1", "0x1p", "0x1p+", "0x1pp",
        "0xe", "0x1e+5", "-0x", "+0x1.fffffep127", "0x1.fffffffp127", "0x1p-149", "0x1p-150",
        "0xABCDEF.8p-3", "0x.8", "0x1.P2", "0x0p0", "0x10p-1x",
        "nan", "NaN", "NAN", "-nan", "+nan", "nan(123)", "nan()", "na", "nax", "n", "-n",
        "nan(0x1F)", "-NaN(007)", "nan(abc_9)", "nan(1", "nan(", "nan(-1)", "nan( 1)",
        "nan(1)(2)", "nan(99999999999999999999)",
        "inf", "-INF", "+Inf", "infinity", "INFINITY", "-Infinity", "infin", "infinit",
        "infx", "infinityx", "Infinity5", "i", "in", "-i",
        "-", "+", "--1", "+-1", "-+1", "++1", ".", "-.", "+.", "..5", "1..2", "1.2.3", "1-2",
        "1+2", "x", "vt", "#", "/", "1/2", "1,5", "1;2", "\"1\"", "'1'",
        "3.4028235e38", "3.40282347e38", "3.4028236e38", "3.5e38", "1e39", "-1e39",
        "1.17549435e-38", "1.1754942e-38", "1e-39", "1.4e-45", "1.401298464e-45",
        "7.006492321624085e-46", "7.0064923e-46", "7e-46", "1e-46", "1e-50",
        "16777216", "16777217", "16777218", "16777219", "16777217.000001",
        "16777216.999999", "33554434", "3.3554434e7", "0.33554434e8", "335544340e-1",
        "9007199254740993", "9007199254740992", "18446744073709551616",
        "0.1", "0.2", "0.3", "0.7", "1.1", "123456.789", "2.5e-3", "1e22", "1e23", "1e-22",
        "1e-23", "4.7e-22", "8.589973e9", "1.0000000596046448", "1.00000005960464477539062",
        "1.000000059604644775390625", "1.0000000596046447753906251",
        "12345678901234567890", "1234567890123456789012345678901234567890",
        "0.000000000000000000000000000000000000000000001401298464324817",
        "1e2147483647", "1e2147483648", "1e-2147483649", "1e99999999999999999999",
        "0e99999999999", "-0e-99999", "000000000000000000000000001.5",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295",
        "4294967297", "9223372036854775807", "9223372036854775808", "-9223372036854775807",
        "-9223372036854775808", "-9223372036854775809", "99999999999999999999",
        "-99999999999999999999", "01", "007", "+7", "-7",
        "1\xC2\xA0", "\xC2\xB9", "\xEF\xBC\x91", "1\x80", "\x01", std::string("1\0002", 3),
        std::string(1, '\0'), "1\v2", "1\f2"};
    list.push_back(std::string(300, '9'));
    list.push_back("0." + std::string(80, '0') + "1e80");
    list.push_back("1" + std::string(60, '0') + "e-60");
    list.push_back("0x" + std::string(70, 'f') + "p-280");
    list.push_back(std::string(5000, '1'));
    return list;
  }();
  return tokens;
}
#endif

// Places one token at every number position of the four line kinds, with LF and CRLF
// line ends, followed by lines that show where the scan went on.
// The fast reader takes the characters glibc's scanf takes. Other C libraries' scanf (MinGW's
// on Windows) agree on numbers but take other characters from malformed ones such as ".e5"
// and "0x.p1", so the tests built on such tokens compare against glibc only: they are built
// where the C library is glibc, and nowhere else.
#if defined(__GLIBC__)
TEST(ObjReaderDifferential, trickyTokensInEveryNumberPosition) {
  const char* templates[] = {
      "v @ 2 3\n",     "v 1 @ 3\n",           "v 1 2 @\n",          "v @\nvt 5 6\n",
      "vt @ 2\n",      "vt 1 @\n",            "vt @ 2 3\n",         "vn @ 2 3\n",
      "vn 1 2 @\n",    "v @ @ @\n",           "vt @ @\nvn @ 1 @\n", "f @/1/1 1/1/1 1/1/1\n",
      "f 1/@/1 1/1/1 1/1/1\n", "f 1/1/1 1/1/@ 1/1/1\n", "f 1/1/1 1/1/1 1/1/@\n",
      "f @ 1/1/1 1/1/1\n",    "f 1/1/1 1/1/1 1/1/1 @\n",
      // The character right after the token decides the next header: taken or given back.
      "v @v 4 5 6\n",         "v 1 @vn 4 5 6\n",   "vt @vt 4 5\n",      "vn 1 2 @v 4 5 6\n",
      "v @f 1/1/1 1/1/1 1/1/1\n", "v 1 2 @1\n"};
  const std::string tail = "v 7 8 9\nvt 0.25 0.75\nvn 0 1 0\nf 1/1/1 1/1/1 1/1/1\n";
  for (const std::string& token : trickyNumbers()) {
    for (const char* shape : templates) {
      std::string line = shape;
      for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at)) {
        line.replace(at, 1, token);
        at += token.size();
      }
      for (const bool crlf : {false, true}) {
        std::string text = line + tail;
        if (crlf) {
          for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
            text.insert(at, "\r");
          }
        }
        EXPECT_TRUE(scansAlike(text));
        EXPECT_TRUE(scansAlike(text.substr(0, line.size())));  // the token at the very end
      }
    }
  }
}
#endif

// Headers: keywords in other cases, prefixes, embedded NUL bytes, and tokens around the
// 127-character header buffer; skipped lines around the 999-character fgets limit.
TEST(ObjReaderDifferential, headersAndSkippedLines) {
  std::vector<std::string> headers = {"v", "vt", "vn", "f", "V", "VT", "Vn", "F", "vtn",
                                      "vv", "ff", "v1", "#", "#v", "o", "g", "s", "usemtl",
                                      "mtllib", "vp", "l", std::string("v\0x", 3),
                                      std::string("vt\0", 3), std::string("\0v", 2),
                                      std::string("f\0\0", 3)};
  for (const std::size_t length : {126, 127, 128, 129, 200, 1100}) {
    headers.push_back(std::string(length, 'h'));
    headers.push_back("v" + std::string(length - 1, 'h'));
    headers.push_back(std::string("v\0", 2) + std::string(length - 2, 'h'));
  }
  const std::vector<std::string> rests = {" 1 2 3", " 1/1/1 1/1/1 1/1/1", "", " ", "\t0.5",
                                          " x v 4 5 6", "v 1 2 3"};
  const std::string tail = "\nv 7 8 9\nvt 0.25 0.75\nvn 0 1 0\nf 1/1/1 1/1/1 1/1/1\n";
  for (const std::string& header : headers) {
    for (const std::string& rest : rests) {
      EXPECT_TRUE(scansAlike(header + rest + tail));
      EXPECT_TRUE(scansAlike("v 1 2 3\n" + header + rest));
      EXPECT_TRUE(scansAlike(header + rest + "\r\n" + tail));
    }
  }
  for (const std::size_t length : {996, 997, 998, 999, 1000, 1001, 1997, 1998, 1999, 3000}) {
    for (const std::string& filler : {std::string("x"), std::string(" v 1 2 3 "), std::string("\r")}) {
      std::string line = "# ";
      while (line.size() < length) line += filler;
      line.resize(length);
      EXPECT_TRUE(scansAlike(line + "v 4 5 6\n" + tail));
      EXPECT_TRUE(scansAlike(line + "\n" + tail));
      EXPECT_TRUE(scansAlike(line));
    }
  }
}

// Face lines: the slash and white-space rules of "%d/%d/%d ...", and missing parts.
TEST(ObjReaderDifferential, faceShapes) {
  const std::vector<std::string> faces = {
      "f 1/2/3 4/5/6 7/8/9", "f 1//3 4//6 7//9", "f 1 2 3", "f 1/2 3/4 5/6",
      "f 1/ 2/ 3 4/5/6 7/8/9", "f 1 /2/3 4/5/6 7/8/9", "f 1/2/3\n4/5/6\n7/8/9",
      "f\t1/2/3\t4/5/6\t7/8/9", "f 1/2/34/5/6 7/8/9", "f 1/2/3 4/5/6 7/8/9 10/11/12",
      "f 1/2/3 4/5/6", "f 1/2/3 4/5/6 7/8/", "f 1/2/3 4/5/6 7/8", "f -1/-2/-3 +4/+5/+6 7/8/9",
      "f 1/2/3 4/5/6 7/8/9x", "f 1/2/3/ 4/5/6 7/8/9", "f 1.0/2/3 4/5/6 7/8/9",
      "f 0x1/2/3 4/5/6 7/8/9", "f /1/2/3 4/5/6 7/8/9", "f", "f ", "f\r\n1/2/3 4/5/6 7/8/9",
      "f 1/2/3 4/5/6 7/8/9\r", "f 99999999999999999999/1/1 1/1/1 1/1/1",
      "f 4294967297/1/1 1/1/1 1/1/1"};
  for (const std::string& face : faces) {
    for (const char* after : {"", "\n", "\r\n", "\nv 1 2 3\n", " \n\n\nvt 1 2\n"}) {
      EXPECT_TRUE(scansAlike("v 1 2 3\n" + face + after));
    }
  }
}

// Decimal strings with random digit counts, points and exponents: checks that the fast
// conversion rounds every one of them to the float strtof gives.
TEST(ObjReaderDifferential, randomDecimalsRoundLikeTheLibrary) {
  std::mt19937 random(20240611u);
  for (int batch = 0; batch < 40; ++batch) {
    std::string text;
    for (int line = 0; line < 1000; ++line) {
      text += "v";
      for (int field = 0; field < 3; ++field) {
        std::string number;
        if (random() % 3 == 0) number += "-";
        const int integerDigits = static_cast<int>(random() % 12);
        for (int i = 0; i < integerDigits; ++i) number += static_cast<char>('0' + random() % 10);
        if (random() % 4 != 0) {
          number += '.';
          const int fractionDigits = static_cast<int>(random() % 22);
          for (int i = 0; i < fractionDigits; ++i) number += static_cast<char>('0' + random() % 10);
        }
        if (random() % 3 == 0) {
          number += (random() % 2 != 0) ? "e-" : "e";
          number += std::to_string(random() % 50);
        }
        text += " " + number;
      }
      text += "\n";
    }
    ASSERT_TRUE(scansAlike(text));
  }
}

// Floats printed with 6 to 9 significant digits from random bit patterns, including
// subnormals, and their exact halfway neighbours.
TEST(ObjReaderDifferential, printedFloatsAndHalfwayCases) {
  std::mt19937 random(7u);
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char printed[64];
    std::snprintf(printed, sizeof printed, "vn %.*g %.17g %.9e\n", 6 + i % 4, double(value),
                  (double(value) + double(std::nextafter(value, 0.0f))) / 2, double(value));
    text += printed;
  }
  EXPECT_TRUE(scansAlike(text));
}

#if defined(__GLIBC__)
// A valid model cut, spliced and sprinkled with tricky bytes and tokens, with a fixed seed.
TEST(ObjReaderDifferential, randomMutationsOfAValidModel) {
  const std::string model =
      "# cube corner\r\nmtllib cube.mtl\no Cube\nv 1.000000 -1.000000 -1.000000\n"
      "v 1.000000 -1.000000 1.000000\nv -1.000000 -1.000000 1.000000\nv -1 1 -1 1.0\n"
      "vt 0.25 0.75\nvt 0.5 0.0 0.0\nvt 1e-3 -2.5E+1\nvn 0.0000 -1.0000 0.0000\n"
      "vn -0 0 1\nusemtl Material\ns off\nf 1/1/1 2/2/1 3/3/2\nf 3/3/2 4/1/1 1/2/2\n"
      "f 1/1/1 2/2/2 3/3/2 4/1/1\n";
  const std::vector<std::string>& tokens = trickyNumbers();
  const std::string bytes = std::string("0123456789.-+eEpPxXnNaAiIfF/ \t\r\n\v\fvt#") +
                            std::string("\0\x80\xFF", 3);
  std::mt19937 random(12345u);
  for (int variant = 0; variant < 20000; ++variant) {
    std::string text = model;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int edit = 0; edit < edits; ++edit) {
      const std::size_t at = random() % (text.size() + 1);
      switch (random() % 6) {
        case 0: text.insert(at, 1, bytes[random() % bytes.size()]); break;
        case 1: if (at < text.size()) text.erase(at, 1 + random() % 4); break;
        case 2: if (at < text.size()) text[at] = bytes[random() % bytes.size()]; break;
        case 3: text.insert(at, tokens[random() % tokens.size()]); break;
        case 4: if (!text.empty()) text.insert(at, text.substr(random() % text.size(), random() % 40)); break;
        case 5: text.resize(at); break;
      }
    }
    ASSERT_TRUE(scansAlike(text)) << "variant " << variant;
  }
}
#endif

// "nan(n-char-sequence)", "inf" and "infinity" are one number each, as the C standard's
// grammar has it: the sequence's payload and sign in the NaN's bits, a parenthesis left open
// or holding another character a failed conversion that has taken what it read.
TEST(ObjReaderDifferential, nanSequencesAndInfinitiesAreOneNumberEach) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> positionBits;  // x, y, z of each position, as float bits
  };
  const std::uint32_t two = 0x40000000u, three = 0x40400000u, infinity = 0x7F800000u;
  const Case cases[] = {
      {"v nan(123) 2 3\n", {0x7FC0007Bu, two, three}},
      {"v -nan(1) 2 3\n", {0xFFC00001u, two, three}},
      {"v NaN() 2 3\n", {0x7FC00000u, two, three}},
      {"v nan(0x10) 2 3\n", {0x7FC00010u, two, three}},
      {"v nan(010) 2 3\n", {0x7FC00008u, two, three}},  // octal, as strtoull reads "010"
      {"v nan(0x400001) 2 3\n", {0x7FC00001u, two, three}},  // the low 22 bits only
      {"v nan(99999999999999999999) 2 3\n", {0x7FFFFFFFu, two, three}},  // saturated
      {"v nan(abc_XYZ) 2 3\n", {0x7FC00000u, two, three}},  // no number: no payload
      {"v nan(08) 2 3\n", {0x7FC00000u, two, three}},       // not octal: no payload
      {"v inf infinity -INFINITY\n", {infinity, infinity, 0xFF800000u}},
      // An open parenthesis: the conversion fails, having taken "nan(12 "; "3" is then read
      // as the next line's header and skipped with its line.
      {"v nan(12 3\nv 2 2 2\n", {0, 0, 0, two, two, two}},
      {"v nan(-1) 2 3\nv 2 2 2\n", {0, 0, 0, two, two, two}},
      // The second '(' starts no number: y and z stay 0, and "(2)" is skipped as a header.
      {"v nan(1)(2) 3\nv 2 2 2\n", {0x7FC00001u, 0, 0, two, two, two}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Scan fast = scanFast(c.text);
    EXPECT_TRUE(fast.result);
    std::vector<std::uint32_t> bits(fast.tables.positions.size() * 3);
    if (!bits.empty()) std::memcpy(bits.data(), fast.tables.positions.data(), bits.size() * 4);
    EXPECT_EQ(bits, c.positionBits);
    EXPECT_TRUE(scansAlike(c.text));  // compared where the C library reads by the grammar
  }
}

// End to end through files: the same result, arrays and printed lines from both readers.
TEST(ObjReaderDifferential, wholeFilesGiveTheSameArraysAndMessages) {
  const std::vector<std::string> files = {
      "v 1 2 3\nvt 0.25 0.75\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n",
      "v 1 2 3\r\nvt 0 1\r\nvn 0 0 -0\r\nf 1/1/1 1/1/1 1/1/1\r\n",
      "v 1 2 3\nf 1//1 1//1 1//1\n",
      "v 1 2 3\nvt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 2/1/1\n",
      "v 1 2 3\nvt 0 0\nvn 0 0 1\nf 0/1/1 1/1/1 1/1/1\n",
      "v 1 2 3\nvt 0 0\nvn 0 0 1\nf -1/1/1 1/1/1 1/1/1\n",
      "", "# nothing\n", "v 1 2 3\nvt 0 0\nvn 1 0 0\n"};
  const std::string path = testing::TempDir() + "differential.obj";
  for (const std::string& content : files) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);

    MeshArrays fast, reference;
    testing::internal::CaptureStdout();
    const bool fastResult = readObjMesh(path.c_str(), fast);
    const std::string fastPrinted = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    const bool referenceResult = readObjMeshReference(path.c_str(), reference);
    const std::string referencePrinted = testing::internal::GetCapturedStdout();

    EXPECT_EQ(fastResult, referenceResult) << printable(content);
    EXPECT_EQ(fastPrinted, referencePrinted) << printable(content);
    EXPECT_TRUE(sameBits(fast.positions, reference.positions)) << printable(content);
    EXPECT_TRUE(sameBits(fast.texCoords, reference.texCoords)) << printable(content);
    EXPECT_TRUE(sameBits(fast.normals, reference.normals)) << printable(content);
  }
  std::remove(path.c_str());

  // A missing file: both print the same two lines.
  const std::string missing = testing::TempDir() + "no-such-model.obj";
  MeshArrays fast, reference;
  testing::internal::CaptureStdout();
  const bool fastResult = readObjMesh(missing.c_str(), fast);
  const std::string fastPrinted = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  const bool referenceResult = readObjMeshReference(missing.c_str(), reference);
  EXPECT_EQ(fastPrinted, testing::internal::GetCapturedStdout());
  EXPECT_FALSE(fastResult);
  EXPECT_FALSE(referenceResult);
}

}  // namespace
