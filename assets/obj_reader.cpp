// OBJ reader for positions, texture coordinates, normals and full v/vt/vn triangles.
#include "obj_reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Every face index must name an entry that was read: 1-based, within the list.
bool indicesInRange(const std::vector<int>& indices, std::size_t count) {
  for (int index : indices) {
    if (index < 1 || static_cast<std::size_t>(index) > count) return false;
  }
  return true;
}

void skipRestOfLine(std::FILE* file) {
  char rest[1000];
  if (std::fgets(rest, sizeof rest, file) == nullptr) return;
}

}  // namespace

bool readObjMesh(const char* path, MeshArrays& destination) {
  std::printf("Loading OBJ file %s...\n", path);
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    std::printf("Impossible to open the file ! Are you in the right path ? "
                "See Tutorial 1 for details\n");
    std::getchar();
    return false;
  }

  std::vector<glm::vec3> filePositions;
  std::vector<glm::vec2> fileTexCoords;
  std::vector<glm::vec3> fileNormals;
  std::vector<int> positionIndices, texCoordIndices, normalIndices;

  for (;;) {
    char header[128];
    if (std::fscanf(file, "%127s", header) == EOF) break;
    // A header that filled the buffer and goes on is no keyword: skip its line.
    if (std::strlen(header) == 127) {
      const int next = std::fgetc(file);
      if (next != EOF) std::ungetc(next, file);
      if (next != EOF && next != ' ' && next != '\t' && next != '\n' && next != '\r' &&
          next != '\v' && next != '\f') {
        skipRestOfLine(file);
        continue;
      }
    }

    if (std::strcmp(header, "v") == 0) {
      glm::vec3 position(0.0f);
      std::fscanf(file, "%f %f %f\n", &position.x, &position.y, &position.z);
      filePositions.push_back(position);
    } else if (std::strcmp(header, "vt") == 0) {
      glm::vec2 texCoord(0.0f);
      std::fscanf(file, "%f %f\n", &texCoord.x, &texCoord.y);
      texCoord.y = -texCoord.y;  // the textures are stored top row first
      fileTexCoords.push_back(texCoord);
    } else if (std::strcmp(header, "vn") == 0) {
      glm::vec3 normal(0.0f);
      std::fscanf(file, "%f %f %f\n", &normal.x, &normal.y, &normal.z);
      fileNormals.push_back(normal);
    } else if (std::strcmp(header, "f") == 0) {
      int p[3], t[3], n[3];
      const int matches = std::fscanf(file, "%d/%d/%d %d/%d/%d %d/%d/%d\n", &p[0], &t[0], &n[0],
                                      &p[1], &t[1], &n[1], &p[2], &t[2], &n[2]);
      if (matches != 9) {
        std::printf("File can't be read by our simple parser :-( Try exporting with other options\n");
        std::fclose(file);
        return false;
      }
      for (int corner = 0; corner < 3; ++corner) {
        positionIndices.push_back(p[corner]);
        texCoordIndices.push_back(t[corner]);
        normalIndices.push_back(n[corner]);
      }
    } else {
      skipRestOfLine(file);
    }
  }

  if (!indicesInRange(positionIndices, filePositions.size()) ||
      !indicesInRange(texCoordIndices, fileTexCoords.size()) ||
      !indicesInRange(normalIndices, fileNormals.size())) {
    std::printf("File can't be read by our simple parser :-( Try exporting with other options\n");
    std::fclose(file);
    return false;
  }

  for (std::size_t corner = 0; corner < positionIndices.size(); ++corner) {
    destination.positions.push_back(filePositions[positionIndices[corner] - 1]);
    destination.texCoords.push_back(fileTexCoords[texCoordIndices[corner] - 1]);
    destination.normals.push_back(fileNormals[normalIndices[corner] - 1]);
  }
  std::fclose(file);
  return true;
}
