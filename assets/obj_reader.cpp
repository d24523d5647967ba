// OBJ reader for positions, texture coordinates, normals and full v/vt/vn triangles.
//
// The file is read whole and scanned in memory by hand-written matchers that take exactly
// the characters glibc's scanf takes for "%s", "%f" and "%d" and convert them exactly as it
// does, so the result is what formatted scanning reads, several times faster. Numbers follow
// the C standard's grammar, as glibc reads them since version 2.41: "nan(n-char-sequence)"
// is one token (older versions stopped after "nan").
#include "obj_reader.h"

#include "large_arrays.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// scanf's white space in the "C" locale.
inline bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10; }
inline bool isHexDigit(unsigned char c) {
  return isDigit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 6;
}
// Case-insensitive test against a lower-case letter ('X' | 0x20 == 'x' and only 'X' maps so).
inline bool isLetter(unsigned char c, char lower) { return (c | 0x20) == lower; }

struct Cursor {
  const char* p;
  const char* end;
};

inline void skipSpace(Cursor& in) {
  while (in.p != in.end && isSpace(static_cast<unsigned char>(*in.p))) ++in.p;
}

// fgets into a 1000-byte buffer: up to 999 characters, through the first line feed.
inline void skipLine(Cursor& in) {
  const std::size_t room = std::min<std::size_t>(999, static_cast<std::size_t>(in.end - in.p));
  const void* lineFeed = std::memchr(in.p, '\n', room);
  in.p = lineFeed != nullptr ? static_cast<const char*>(lineFeed) + 1 : in.p + room;
}

// Whether a number that float's range cannot hold is an overflow (true) or an underflow:
// the sign of its order of magnitude, read from its digits (`base` 10 or 16, after any "0x")
// and its exponent (of 10 after 'e', or of 2 after 'p'). Such numbers are at least 2^128 or
// below 2^-149, so the order alone decides.
bool exceedsOne(const char* p, const char* end, bool hexadecimal) {
  const auto isNumberDigit = [&](unsigned char c) {
    return hexadecimal ? isHexDigit(c) : isDigit(c);
  };
  const int digitOrder = hexadecimal ? 4 : 1;  // the exponent's units per digit
  long order = 0;
  bool significant = false;
  for (; p != end && isNumberDigit(static_cast<unsigned char>(*p)); ++p) {
    significant = significant || *p != '0';
    if (significant) order += digitOrder;
  }
  if (p != end && *p == '.') {
    for (++p; p != end && isNumberDigit(static_cast<unsigned char>(*p)); ++p) {
      if (significant) continue;
      significant = *p != '0';
      if (!significant) order -= digitOrder;
    }
  }
  long exponent = 0;
  if (p != end && isLetter(static_cast<unsigned char>(*p), hexadecimal ? 'p' : 'e')) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    for (; p != end && isDigit(static_cast<unsigned char>(*p)); ++p) {
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return order + exponent > 0;
}

// strtof in the "C" locale on the characters scanf collected; false when it takes none.
// std::from_chars reads the forms strtof reads in the "C" locale and rounds as it does, with
// no locale object (those are not portable); left to this function are a '+' sign, the "0x"
// of hexadecimal numbers, and numbers beyond float's range, which strtof gives as an infinity
// or a zero.
bool convertWithLibrary(const char* begin, const char* end, float& value) {
  const char* p = begin;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const bool hexadecimal =
      end - p >= 2 && p[0] == '0' && isLetter(static_cast<unsigned char>(p[1]), 'x');
  if (hexadecimal) p += 2;
  float magnitude = 0.0f;
  const std::from_chars_result result = std::from_chars(
      p, end, magnitude, hexadecimal ? std::chars_format::hex : std::chars_format::general);
  if (result.ptr == p) {
    if (!hexadecimal) return false;
    magnitude = 0.0f;  // "0x" with no digit after it: strtof takes the "0"
  } else if (result.ec == std::errc::result_out_of_range) {
    magnitude = exceedsOne(p, result.ptr, hexadecimal) ? std::numeric_limits<float>::infinity()
                                                        : 0.0f;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// mantissa * 10^exponent rounded once to float, when that can be done exactly with one
// double operation: both operands are exact doubles, so the double result is the correctly
// rounded value, and rounding it on to float is correct unless it sits exactly halfway
// between two floats (then the direction was lost) or outside the normal float range.
bool convertExactly(std::uint64_t mantissa, int exponent, float& value) {
  if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
  const double scaled = exponent < 0 ? static_cast<double>(mantissa) / exactPowersOfTen[-exponent]
                                     : static_cast<double>(mantissa) * exactPowersOfTen[exponent];
  std::uint64_t bits;
  std::memcpy(&bits, &scaled, sizeof bits);
  const int biasedExponent = static_cast<int>(bits >> 52);
  if (biasedExponent < 1023 - 126 || biasedExponent > 1023 + 127) return false;
  if ((bits & ((std::uint64_t{1} << 29) - 1)) == (std::uint64_t{1} << 28)) return false;
  value = static_cast<float>(scaled);
  return true;
}

// Takes one expected letter of "nan" or "infinity": at the end of the text nothing is
// taken, otherwise the character is taken whether it matches or not (scanf keeps it).
inline bool takeLetter(const char*& p, const char* end, char lower) {
  if (p == end) return false;
  return isLetter(static_cast<unsigned char>(*p++), lower);
}

// The characters of an n-char-sequence: letters, digits and '_'.
inline bool isNanChar(unsigned char c) {
  return isDigit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 26 || c == '_';
}

// The payload strtof gives "nan(n-char-sequence)": the sequence read whole as an unsigned
// number in the base its prefix names ("0x" hexadecimal, "0" octal, otherwise decimal), as
// strtoull reads it (saturating when too large), and its low 22 bits put below the quiet
// bit. A sequence that is not wholly such a number gives no payload.
std::uint32_t nanPayload(const char* begin, const char* end) {
  int base = 10;
  if (end - begin >= 2 && begin[0] == '0' && isLetter(static_cast<unsigned char>(begin[1]), 'x')) {
    base = 16;
    begin += 2;
  } else if (begin != end && begin[0] == '0') {
    base = 8;
  }
  if (begin == end) return 0;  // "0x" alone: strtoull takes the "0" only; "" gives zero
  unsigned long long number = 0;
  const std::from_chars_result result = std::from_chars(begin, end, number, base);
  if (result.ptr != end) return 0;
  if (result.ec == std::errc::result_out_of_range) number = ULLONG_MAX;
  return static_cast<std::uint32_t>(number & 0x3FFFFFu);
}

// The rest of "%f" after a sign when the next letter is 'n' or 'i': "nan", "nan(...)",
// "inf" or "infinity", any case; a partial word, or a parenthesis left open, fails with the
// mismatching character taken.
bool scanSpecialFloat(Cursor& in, const char* start, const char* p, float& value) {
  bool matched;
  if (isLetter(static_cast<unsigned char>(*p), 'n')) {
    ++p;
    matched = takeLetter(p, in.end, 'a') && takeLetter(p, in.end, 'n');
    if (matched && p != in.end && *p == '(') {
      const char* const sequence = ++p;
      while (p != in.end && isNanChar(static_cast<unsigned char>(*p))) ++p;
      const char* const sequenceEnd = p;
      matched = p != in.end && *p == ')';
      if (p != in.end) ++p;  // the ')' or the character that mismatched
      if (!matched) {
        in.p = p;
        return false;
      }
      std::uint32_t bits = 0x7FC00000u | nanPayload(sequence, sequenceEnd);
      if (*start == '-') bits |= 0x80000000u;
      std::memcpy(&value, &bits, sizeof value);
      in.p = p;
      return true;
    }
  } else {
    ++p;
    matched = takeLetter(p, in.end, 'n') && takeLetter(p, in.end, 'f');
    if (matched && p != in.end && isLetter(static_cast<unsigned char>(*p), 'i')) {
      ++p;
      matched = takeLetter(p, in.end, 'n') && takeLetter(p, in.end, 'i') &&
                takeLetter(p, in.end, 't') && takeLetter(p, in.end, 'y');
    }
  }
  in.p = p;
  return matched && convertWithLibrary(start, p, value);
}

// The rest of "%f" after "0x": hexadecimal digits with one '.', then 'p', a sign and
// decimal digits. "0x" alone fails; anything longer converts what strtof takes of it.
bool scanHexFloat(Cursor& in, const char* start, const char* digits, float& value) {
  const char* p = digits;
  const char* const end = in.end;
  bool gotDigit = false;
  bool gotDot = false;
  for (; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (isHexDigit(c)) {
      gotDigit = true;
    } else if (c == '.' && !gotDot) {
      gotDot = true;
    } else {
      break;
    }
  }
  if (gotDigit && p != end && isLetter(static_cast<unsigned char>(*p), 'p')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    while (p != end && isDigit(static_cast<unsigned char>(*p))) ++p;
  }
  in.p = p;
  if (p == digits) return false;
  return convertWithLibrary(start, p, value);
}

// One "%f" conversion. Skips white space, takes the characters glibc's scanf takes for a
// float (it gives back only the one character that ended the number, so a dangling "e",
// "e+" or "." stays taken) and converts them as strtof does. Returns false, leaving `value`
// alone, when nothing converts; the cursor is then where scanf leaves the stream.
bool scanFloat(Cursor& in, float& value) {
  skipSpace(in);
  const char* p = in.p;
  const char* const end = in.end;
  if (p == end) return false;
  const char* const start = p;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    if (++p == end) {
      in.p = p;
      return false;
    }
  }
  if (isLetter(static_cast<unsigned char>(*p), 'n') ||
      isLetter(static_cast<unsigned char>(*p), 'i')) {
    return scanSpecialFloat(in, start, p, value);
  }
  if (*p == '0' && p + 1 != end && isLetter(static_cast<unsigned char>(p[1]), 'x')) {
    return scanHexFloat(in, start, p + 2, value);
  }

  // Decimal: digits, at most one '.', digits, then 'e', a sign and digits. Numbers of up
  // to 19 digits are converted here exactly; longer ones go to the library.
  std::uint64_t mantissa = 0;
  const char* const integerDigits = p;
  for (; p != end && isDigit(static_cast<unsigned char>(*p)); ++p) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  std::ptrdiff_t digitCount = p - integerDigits;
  int exponent = 0;
  if (p != end && *p == '.') {
    const char* const fractionDigits = ++p;
    for (; p != end && isDigit(static_cast<unsigned char>(*p)); ++p) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    digitCount += p - fractionDigits;
    exponent = -static_cast<int>(std::min<std::ptrdiff_t>(p - fractionDigits, 1000));
  }
  if (digitCount == 0) {
    in.p = p;  // a lone sign or '.' is taken and fails
    return false;
  }
  if (p != end && isLetter(static_cast<unsigned char>(*p), 'e')) {
    ++p;
    bool exponentNegative = false;
    if (p != end && (*p == '+' || *p == '-')) exponentNegative = *p++ == '-';
    int written = 0;
    const char* const exponentDigits = p;
    for (; p != end && isDigit(static_cast<unsigned char>(*p)); ++p) {
      if (written < 100000) written = written * 10 + (*p - '0');
    }
    if (p != exponentDigits) exponent += exponentNegative ? -written : written;
  }
  in.p = p;

  float magnitude = 0.0f;
  if (digitCount <= 19 && (mantissa == 0 || convertExactly(mantissa, exponent, magnitude))) {
    value = negative ? -magnitude : magnitude;
    return true;
  }
  return convertWithLibrary(start, p, value);
}

// One "%d" conversion: white space, a sign, decimal digits, converted as strtol does
// (saturating at the range of long) and then narrowed to int as scanf stores it.
inline bool scanInt(Cursor& in, int& value) {
  skipSpace(in);
  const char* p = in.p;
  if (p == in.end) return false;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  const char* const digits = p;
  std::uint64_t magnitude = 0;
  // 18 digits cannot overflow; longer runs saturate just past the range of long.
  const char* const exactEnd = in.end - p > 18 ? p + 18 : in.end;
  for (; p != exactEnd && isDigit(static_cast<unsigned char>(*p)); ++p) {
    magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
  }
  // long is 64 bits wide on 64-bit Linux, 32 on Windows: strtol saturates at its own range.
  constexpr std::uint64_t longLimit =
      static_cast<std::uint64_t>(std::numeric_limits<long>::max()) + 1;
  for (; p != in.end && isDigit(static_cast<unsigned char>(*p)); ++p) {
    magnitude = magnitude > longLimit / 10 ? longLimit + 1
                                            : magnitude * 10 + static_cast<unsigned>(*p - '0');
  }
  in.p = p;
  if (p == digits) return false;
  long converted;
  if (negative) {
    converted = magnitude >= longLimit ? LONG_MIN : -static_cast<long>(magnitude);
  } else {
    converted = magnitude >= longLimit ? LONG_MAX : static_cast<long>(magnitude);
  }
  value = static_cast<int>(converted);
  return true;
}

// A literal '/' of the face format: taken when it is there, otherwise the match fails.
inline bool matchSlash(Cursor& in) {
  if (in.p == in.end || *in.p != '/') return false;
  ++in.p;
  return true;
}

// "%d/%d/%d %d/%d/%d %d/%d/%d\n": true when all nine integers convert.
bool scanFace(Cursor& in, glm::ivec3 (&corners)[3]) {
  for (glm::ivec3& corner : corners) {
    if (!scanInt(in, corner.x) || !matchSlash(in) || !scanInt(in, corner.y) ||
        !matchSlash(in) || !scanInt(in, corner.z)) {
      return false;
    }
  }
  skipSpace(in);
  return true;
}

enum class Header { position, texCoord, normal, face, other };

// The header as strcmp sees it: the token up to its first NUL byte, compared whole.
Header classifyHeader(const char* token, std::size_t length) {
  const auto endsAt = [&](std::size_t i) { return length == i || token[i] == '\0'; };
  if (token[0] == 'f') return endsAt(1) ? Header::face : Header::other;
  if (token[0] != 'v') return Header::other;
  if (endsAt(1)) return Header::position;
  if (token[1] == 't' && endsAt(2)) return Header::texCoord;
  if (token[1] == 'n' && endsAt(2)) return Header::normal;
  return Header::other;
}

// The whole file, as text mode reads it (on POSIX systems, the bytes as stored).
largeArrays::Buffer<char> readWholeFile(std::FILE* file, std::size_t& size) {
  std::size_t capacity = std::size_t{1} << 16;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    if (length > 0) capacity = static_cast<std::size_t>(length) + 1;
    std::rewind(file);
  }
  largeArrays::Buffer<char> text = largeArrays::allocate<char>(capacity);
  size = 0;
  for (;;) {
    size += std::fread(text.get() + size, 1, capacity - size, file);
    if (size < capacity) return text;
    // The file grew, or is not a plain file.
    largeArrays::Buffer<char> larger = largeArrays::allocate<char>(capacity * 2);
    std::memcpy(larger.get(), text.get(), size);
    text = std::move(larger);
    capacity *= 2;
  }
}

// How many lines start with "v ", "vt", "vn" and "f": a cheap, close estimate of the table
// sizes, so that they are allocated once instead of grown (growing a large array means
// copying it and faulting in fresh pages for every step).
struct LineCounts {
  std::size_t positions = 0, texCoords = 0, normals = 0, faces = 0;
  void countLineAt(const char* line, const char* end) {
    if (end - line < 2) return;
    if (line[0] == 'f') {
      ++faces;
    } else if (line[0] == 'v') {
      positions += line[1] == ' ';
      texCoords += line[1] == 't';
      normals += line[1] == 'n';
    }
  }
};

LineCounts countLines(const char* text, std::size_t size) {
  LineCounts counts;
  const char* const end = text + size;
  counts.countLineAt(text, end);
  const char* p = text;
#ifdef __SSE2__
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    for (unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
         found != 0; found &= found - 1) {
      counts.countLineAt(p + __builtin_ctz(found) + 1, end);
    }
  }
#endif
  for (; p != end; ++p) {
    if (*p == '\n') counts.countLineAt(p + 1, end);
  }
  return counts;
}

// The index pattern of one face corner as written: "v", "v/vt", "v//vn" or "v/vt/vn", or
// empty when it is not slash-separated integers in one of those patterns.
std::string cornerForm(const std::string& corner) {
  std::vector<std::string> parts(1);
  for (char c : corner) {
    if (c == '/') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  const auto isIndex = [](const std::string& part) {
    const std::size_t digits = part[0] == '-' || part[0] == '+' ? 1 : 0;
    return part.size() > digits &&
           std::all_of(part.begin() + static_cast<std::ptrdiff_t>(digits), part.end(),
                       [](char c) { return isDigit(static_cast<unsigned char>(c)); });
  };
  constexpr const char* forms[] = {"v", "v/vt", "v/vt/vn"};
  if (parts.size() > 3 || !isIndex(parts[0]) || !isIndex(parts.back())) return "";
  if (parts.size() == 3 && parts[1].empty()) return "v//vn";
  if (parts.size() == 3 && !isIndex(parts[1])) return "";
  return forms[parts.size() - 1];
}

// A corner as it may be shown in a message: at most 24 characters, non-printing ones as '?'.
std::string shownCorner(const std::string& corner) {
  std::string shown = corner.substr(0, 24);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '?';
  }
  return corner.size() > 24 ? shown + "..." : shown;
}

// What the face whose "f" header starts at `header` holds, read as the line it stands on:
// its corners up to the line's end or a '#' comment.
std::string describeFace(const char* text, std::size_t size, std::size_t header) {
  std::vector<std::string> corners;
  bool inCorner = false;
  for (std::size_t i = header + 1; i < size && text[i] != '\n' && text[i] != '#'; ++i) {
    if (isSpace(static_cast<unsigned char>(text[i]))) {
      inCorner = false;
    } else {
      if (!inCorner) corners.emplace_back();
      corners.back() += text[i];
      inCorner = true;
    }
  }

  // "a triangle of", "a quad of", "a polygon of 5", "a face of 2", then the corners' form.
  const std::size_t count = corners.size();
  const std::string shape = count == 3   ? "a triangle of"
                            : count == 4 ? "a quad of"
                            : count > 4  ? "a polygon of " + std::to_string(count)
                                         : "a face of " + std::to_string(count);
  const std::string cornerWord = count == 1 ? " corner" : " corners";
  std::string found;
  std::vector<std::string> forms;
  for (std::size_t i = 0; i < count && found.empty(); ++i) {
    const std::string form = cornerForm(corners[i]);
    if (form.empty()) {
      found = "corner " + std::to_string(i + 1) + " of the face, \"" + shownCorner(corners[i]) +
              "\", is not a v/vt/vn index triple";
    } else if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
      forms.push_back(form);
    }
  }
  if (found.empty() && forms.size() > 1) {
    found = shape + " mixed" + cornerWord + " (" + forms[0];
    for (std::size_t i = 1; i < forms.size(); ++i) found += ", " + forms[i];
    found += ")";
  } else if (found.empty() && count > 0 && (forms[0] != "v/vt/vn" || count < 3)) {
    found = shape + " " + forms[0] + cornerWord;
  } else if (found.empty()) {
    // Corners that read as triples here but not to the scanner: a face broken across lines
    // or with spaces inside its corners.
    found = count == 0 ? "a face without corners" : "a face whose corners do not scan as triples";
  }
  return found + "; the reader takes triangles of v/vt/vn corners";
}

// The first corner index that names no entry, with the size of its table; empty when every
// index is in range.
std::string describeIndexOutOfRange(const glm::ivec3& corner, std::size_t cornerInFace,
                                    const ObjTables& tables) {
  const struct {
    int index;
    std::size_t count;
    const char* name;
    const char* keyword;
  } indices[] = {
      {corner.x, tables.positions.size(), "position", "v"},
      {corner.y, tables.texCoords.size(), "texture coordinate", "vt"},
      {corner.z, tables.normals.size(), "normal", "vn"},
  };
  for (const auto& entry : indices) {
    if (entry.index >= 1 && static_cast<std::size_t>(entry.index) <= entry.count) continue;
    return std::string(entry.name) + " index " + std::to_string(entry.index) + " of corner " +
           std::to_string(cornerInFace + 1) + " is out of range: the file has " +
           std::to_string(entry.count) + " " + entry.keyword +
           (entry.count == 1 ? " entry" : " entries");
  }
  return "";
}

}  // namespace

bool scanObjText(const char* text, std::size_t size, ObjTables& tables,
                 std::vector<std::size_t>* faceHeaders) {
  const LineCounts expected = countLines(text, size);
  largeArrays::reserve(tables.positions, tables.positions.size() + expected.positions);
  largeArrays::reserve(tables.texCoords, tables.texCoords.size() + expected.texCoords);
  largeArrays::reserve(tables.normals, tables.normals.size() + expected.normals);
  // A face that parses takes at least "f 1/1/1 1/1/1 1/1/1": 19 bytes.
  const std::size_t faces = std::min(expected.faces, size / 19);
  largeArrays::reserve(tables.corners, tables.corners.size() + 3 * faces);

  Cursor in{text, text + size};
  for (;;) {
    skipSpace(in);
    if (in.p == in.end) return true;

    // "%127s": at most 127 characters of one token.
    const char* const header = in.p;
    const char* const limit = in.end - in.p > 127 ? in.p + 127 : in.end;
    while (in.p != limit && !isSpace(static_cast<unsigned char>(*in.p))) ++in.p;
    const std::size_t length = static_cast<std::size_t>(in.p - header);
    // A longer header would not fit its buffer; it is no keyword, so its line is skipped.
    if (length == 127 && in.p != in.end && !isSpace(static_cast<unsigned char>(*in.p))) {
      skipLine(in);
      continue;
    }

    switch (classifyHeader(header, length)) {
      case Header::position: {
        glm::vec3 position(0.0f);  // a field that does not parse stays 0
        if (scanFloat(in, position.x) && scanFloat(in, position.y) && scanFloat(in, position.z)) {
          skipSpace(in);
        }
        largeArrays::append(tables.positions, position);
        break;
      }
      case Header::texCoord: {
        glm::vec2 texCoord(0.0f);
        if (scanFloat(in, texCoord.x) && scanFloat(in, texCoord.y)) skipSpace(in);
        texCoord.y = -texCoord.y;  // the textures are stored top row first
        largeArrays::append(tables.texCoords, texCoord);
        break;
      }
      case Header::normal: {
        glm::vec3 normal(0.0f);
        if (scanFloat(in, normal.x) && scanFloat(in, normal.y) && scanFloat(in, normal.z)) {
          skipSpace(in);
        }
        largeArrays::append(tables.normals, normal);
        break;
      }
      case Header::face: {
        if (faceHeaders != nullptr) faceHeaders->push_back(static_cast<std::size_t>(header - text));
        glm::ivec3 corners[3];
        if (!scanFace(in, corners)) return false;
        for (const glm::ivec3& corner : corners) largeArrays::append(tables.corners, corner);
        break;
      }
      case Header::other:
        skipLine(in);
        break;
    }
  }
}

bool resolveObjCorners(const ObjTables& tables, MeshArrays& destination) {
  const auto inRange = [](int index, std::size_t count) {
    return index >= 1 && static_cast<std::size_t>(index) <= count;
  };
  for (const glm::ivec3& corner : tables.corners) {
    if (!inRange(corner.x, tables.positions.size()) ||
        !inRange(corner.y, tables.texCoords.size()) || !inRange(corner.z, tables.normals.size())) {
      return false;
    }
  }
  const std::size_t count = tables.corners.size();
  largeArrays::reserve(destination.positions, destination.positions.size() + count);
  largeArrays::reserve(destination.texCoords, destination.texCoords.size() + count);
  largeArrays::reserve(destination.normals, destination.normals.size() + count);
  for (const glm::ivec3& corner : tables.corners) {
    destination.positions.push_back(tables.positions[static_cast<std::size_t>(corner.x - 1)]);
    destination.texCoords.push_back(tables.texCoords[static_cast<std::size_t>(corner.y - 1)]);
    destination.normals.push_back(tables.normals[static_cast<std::size_t>(corner.z - 1)]);
  }
  return true;
}

ObjRefusal explainObjRefusal(const char* text, std::size_t size) {
  ObjTables tables;
  std::vector<std::size_t> faceHeaders;
  const bool scanned = scanObjText(text, size, tables, &faceHeaders);
  const auto lineOf = [&](std::size_t offset) {
    return static_cast<std::size_t>(std::count(text, text + offset, '\n')) + 1;
  };
  ObjRefusal refusal;
  if (!scanned) {
    // The scan stops only at a face that does not parse, whose header it has recorded.
    assert(!faceHeaders.empty());
    refusal.line = lineOf(faceHeaders.back());
    refusal.reason = describeFace(text, size, faceHeaders.back());
    return refusal;
  }
  // Every face scanned whole: three corners for each recorded header.
  assert(tables.corners.size() == 3 * faceHeaders.size());
  for (std::size_t i = 0; i < tables.corners.size(); ++i) {
    const std::string reason = describeIndexOutOfRange(tables.corners[i], i % 3, tables);
    if (reason.empty()) continue;
    refusal.line = lineOf(faceHeaders[i / 3]);
    refusal.reason = reason;
    return refusal;
  }
  return refusal;
}

std::string describeFacelessObj(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return "holds no faces";
  std::size_t line = 1;
  bool empty = true;
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    empty = false;
    if (c == '\n') ++line;
    const bool whiteSpace = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    if ((c < 0x20 && !whiteSpace) || c == 0x7f) {
      std::fclose(file);
      return "binary data at line " + std::to_string(line);
    }
  }
  std::fclose(file);
  return empty ? "is empty" : "holds no faces";
}

bool readObjMesh(const char* path, MeshArrays& destination, LoadFailures* failures) {
  std::printf("Loading OBJ file %s...\n", path);
  // A folder or a device is refused as a file that cannot be opened: read as a file, it has
  // no length to size the text by.
  const std::string problem = fileProblem(path);
  std::FILE* file = problem.empty() ? std::fopen(path, "r") : nullptr;
  if (file == nullptr) {
    addLoadFailure(failures, path, problem.empty() ? std::string("cannot be opened") : problem);
    // The run goes on without the model; nothing waits for a key (the demo's window may
    // cover the console).
    std::printf("Impossible to open the file ! Are you in the right path ? "
                "See README.md for details\n");
    return false;
  }
  std::size_t size = 0;
  const largeArrays::Buffer<char> text = readWholeFile(file, size);
  std::fclose(file);

  ObjTables tables;
  if (!scanObjText(text.get(), size, tables) || !resolveObjCorners(tables, destination)) {
    std::printf("File can't be read by our simple parser :-( Try exporting with other options\n");
    // Refusals are rare: the second scan that finds the face at fault costs nothing otherwise.
    const ObjRefusal refusal = explainObjRefusal(text.get(), size);
    std::printf("%s, line %zu: %s\n", path, refusal.line, refusal.reason.c_str());
    addLoadFailure(failures, path,
                   "line " + std::to_string(refusal.line) + ": " + refusal.reason);
    return false;
  }
  return true;
}
