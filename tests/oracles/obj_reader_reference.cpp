// OBJ reader on fscanf: the plain formatted-scanning reader the fast one must equal.
#include "obj_reader_reference.h"

#include <clocale>
#include <cstring>
#include <string>
#include <locale.h>
#include <string>

namespace {

// Formatted scanning follows the thread's locale; this reader always reads '.' decimals.
#if defined(_WIN32)
// Windows has no locale objects to install for a thread; instead the thread is given a locale
// of its own for the scope, set by name, and then handed back the one it had.
class ScopedCLocale {
 public:
  ScopedCLocale() : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current != nullptr ? current : "C";
    std::setlocale(LC_ALL, "C");
  }
  ~ScopedCLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
    _configthreadlocale(previousMode_);
  }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  int previousMode_;
  std::string previous_;
};
#else
class ScopedCLocale {
 public:
  ScopedCLocale()
      : cLocale_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))),
        previous_(uselocale(cLocale_)) {}
  ~ScopedCLocale() {
    uselocale(previous_);
    freelocale(cLocale_);
  }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t cLocale_;
  locale_t previous_;
};
#endif

void skipRestOfLine(std::FILE* file) {
  char rest[1000];
  if (std::fgets(rest, sizeof rest, file) == nullptr) return;
}

bool isScanSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Every face index must name an entry that was read: 1-based, within its list.
bool inRange(int index, std::size_t count) {
  return index >= 1 && static_cast<std::size_t>(index) <= count;
}

}  // namespace

bool scanObjFileReference(std::FILE* file, ObjTables& tables) {
  const ScopedCLocale locale;
  // How many numbers a v, vt or vn line gave is not used: a short line keeps zeros for the
  // ones it lacks. (Kept in a variable: fortified C libraries warn of a scan count dropped.)
  [[maybe_unused]] int scanned = 0;
  for (;;) {
    char header[128];
    int start = 0;
    int stop = 0;
    if (std::fscanf(file, " %n%127s%n", &start, header, &stop) == EOF) return true;
    // A header that filled the buffer and goes on is no keyword: its line is skipped.
    if (stop - start == 127) {
      const int next = std::fgetc(file);
      if (next != EOF) std::ungetc(next, file);
      if (next != EOF && !isScanSpace(next)) {
        skipRestOfLine(file);
        continue;
      }
    }

    if (std::strcmp(header, "v") == 0) {
      glm::vec3 position(0.0f);
      scanned = std::fscanf(file, "%f %f %f\n", &position.x, &position.y, &position.z);
      tables.positions.push_back(position);
    } else if (std::strcmp(header, "vt") == 0) {
      glm::vec2 texCoord(0.0f);
      scanned = std::fscanf(file, "%f %f\n", &texCoord.x, &texCoord.y);
      texCoord.y = -texCoord.y;
      tables.texCoords.push_back(texCoord);
    } else if (std::strcmp(header, "vn") == 0) {
      glm::vec3 normal(0.0f);
      scanned = std::fscanf(file, "%f %f %f\n", &normal.x, &normal.y, &normal.z);
      tables.normals.push_back(normal);
    } else if (std::strcmp(header, "f") == 0) {
      glm::ivec3 corners[3];
      const int matches = std::fscanf(file, "%d/%d/%d %d/%d/%d %d/%d/%d\n", &corners[0].x,
                                      &corners[0].y, &corners[0].z, &corners[1].x, &corners[1].y,
                                      &corners[1].z, &corners[2].x, &corners[2].y, &corners[2].z);
      if (matches != 9) return false;
      tables.corners.insert(tables.corners.end(), corners, corners + 3);
    } else {
      skipRestOfLine(file);
    }
  }
}

bool readObjMeshReference(const char* path, MeshArrays& destination) {
  std::printf("Loading OBJ file %s...\n", path);
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    // The run goes on without the model; nothing waits for a key (the demo's window may
    // cover the console).
    std::printf("Impossible to open the file ! Are you in the right path ? "
                "See README.md for details\n");
    return false;
  }
  ObjTables tables;
  bool readable = scanObjFileReference(file, tables);
  for (const glm::ivec3& corner : tables.corners) {
    readable = readable && inRange(corner.x, tables.positions.size()) &&
               inRange(corner.y, tables.texCoords.size()) &&
               inRange(corner.z, tables.normals.size());
  }
  if (!readable) {
    std::printf("File can't be read by our simple parser :-( Try exporting with other options\n");
    // Where and why is told by the same explanation as the fast reader's, over the file's
    // bytes read again.
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    const ObjRefusal refusal = explainObjRefusal(text.data(), text.size());
    std::printf("%s, line %zu: %s\n", path, refusal.line, refusal.reason.c_str());
    std::fclose(file);
    return false;
  }
  for (const glm::ivec3& corner : tables.corners) {
    destination.positions.push_back(tables.positions[static_cast<std::size_t>(corner.x - 1)]);
    destination.texCoords.push_back(tables.texCoords[static_cast<std::size_t>(corner.y - 1)]);
    destination.normals.push_back(tables.normals[static_cast<std::size_t>(corner.z - 1)]);
  }
  std::fclose(file);
  return true;
}

bool referenceReadsNanSequences() {
  const ScopedCLocale locale;
  float value = 0.0f;
  int taken = 0;
  return std::sscanf("nan(1)", "%f%n", &value, &taken) == 1 && taken == 6;
}

bool holdsNanSequence(std::string_view text) {
  for (std::size_t at = 0; at + 4 <= text.size(); ++at) {
    if ((text[at] | 0x20) == 'n' && (text[at + 1] | 0x20) == 'a' &&
        (text[at + 2] | 0x20) == 'n' && text[at + 3] == '(') {
      return true;
    }
  }
  return false;
}
