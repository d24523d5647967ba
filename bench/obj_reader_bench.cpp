// Times the OBJ reader and the vertex indexer on a generated model of about 100 MB against
// the fscanf reader, tinyobjloader, the ordered-map indexer and meshoptimizer's remap.
//
// Usage: obj_reader_bench [model.obj]   (default: <build>/bench-data/grid.obj, written if missing)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <meshoptimizer.h>
#include <tiny_obj_loader.h>

#include "obj_reader.h"
#include "obj_reader_reference.h"
#include "vertex_indexer.h"
#include "vertex_indexer_reference.h"

namespace {

// A wavy grid of (side+1)^2 vertices, each with its own texture coordinate and normal,
// written the way common exporters write OBJ: six decimals, four for normals, v/vt/vn faces.
void writeGridModel(const char* path, int side) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::perror(path);
    std::exit(1);
  }
  std::fprintf(file, "# generated grid, %d by %d quads\nmtllib grid.mtl\no Grid\n", side, side);
  const int row = side + 1;
  for (int j = 0; j <= side; ++j) {
    for (int i = 0; i <= side; ++i) {
      const double x = -50.0 + 100.0 * i / side, z = -50.0 + 100.0 * j / side;
      const double y = 3.0 * std::sin(x * 0.37) * std::cos(z * 0.23);
      std::fprintf(file, "v %.6f %.6f %.6f\n", x, y, z);
    }
  }
  for (int j = 0; j <= side; ++j) {
    for (int i = 0; i <= side; ++i) {
      std::fprintf(file, "vt %.6f %.6f\n", double(i) / side, double(j) / side);
    }
  }
  for (int j = 0; j <= side; ++j) {
    for (int i = 0; i <= side; ++i) {
      const double x = -50.0 + 100.0 * i / side, z = -50.0 + 100.0 * j / side;
      const double dx = -3.0 * 0.37 * std::cos(x * 0.37) * std::cos(z * 0.23);
      const double dz = 3.0 * 0.23 * std::sin(x * 0.37) * std::sin(z * 0.23);
      const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
      std::fprintf(file, "vn %.4f %.4f %.4f\n", dx / length, 1.0 / length, dz / length);
    }
  }
  std::fprintf(file, "usemtl Ground\ns 1\n");
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int a = j * row + i + 1, b = a + 1, c = a + row, d = c + 1;
      std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, b, b, b);
      std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", b, b, b, c, c, c, d, d, d);
    }
  }
  std::fclose(file);
}

double fileMegabytes(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return 0.0;
  return static_cast<double>(status.st_size) / 1e6;
}

// CPU time of the calling thread: one core's work, kernel page faults included, without
// the time the thread waits while other processes on a shared machine run.
double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One timed contender: its best thread CPU time over its runs.
struct Contender {
  const char* name;
  int runs;
  std::function<void()> work;
  double best = 1e30;
};

// Runs the contenders in rounds, one run of each per round, so that all of them meet the
// same conditions on a shared machine; keeps each one's best time.
void timeInRounds(std::vector<Contender>& contenders) {
  int rounds = 0;
  for (const Contender& contender : contenders) rounds = std::max(rounds, contender.runs);
  for (int round = 0; round < rounds; ++round) {
    for (Contender& contender : contenders) {
      if (round >= contender.runs) continue;
      const double start = threadSeconds();
      contender.work();
      contender.best = std::min(contender.best, threadSeconds() - start);
    }
  }
}

// The readers print a line per file; keep the table readable.
void silenceStdout(bool silent) {
  static int saved = -1;
  std::fflush(stdout);
  if (silent) {
    saved = dup(1);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    std::fclose(null);
  } else if (saved >= 0) {
    dup2(saved, 1);
    close(saved);
    saved = -1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : BENCH_DATA_DIR "/grid.obj";
  if (argc <= 1 && fileMegabytes(path.c_str()) < 50.0) {
    mkdir(BENCH_DATA_DIR, 0755);
    std::printf("writing %s ...\n", path.c_str());
    writeGridModel(path.c_str(), 700);
  }
  const double megabytes = fileMegabytes(path.c_str());
  std::printf("model %s: %.1f MB; times are the best thread CPU time of several runs,\n"
              "taken in rounds of one run per contender\n\n",
              path.c_str(), megabytes);

  MeshArrays corners;
  std::vector<Contender> readers = {
      {"readObjMesh", 7,
       [&] {
         corners = MeshArrays();
         readObjMesh(path.c_str(), corners);
       }},
      {"fscanf reader (reference)", 2,
       [&] {
         MeshArrays arrays;
         readObjMeshReference(path.c_str(), arrays);
       }},
      {"tinyobjloader LoadObj", 7,
       [&] {
         tinyobj::attrib_t attrib;
         std::vector<tinyobj::shape_t> shapes;
         std::vector<tinyobj::material_t> materials;
         std::string warning, error;
         tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(), nullptr,
                          false);
       }},
  };
  silenceStdout(true);
  timeInRounds(readers);
  silenceStdout(false);
  const double tiny = readers.back().best;
  std::printf("%-34s %10s %10s %16s\n", "OBJ reading (one core)", "seconds", "MB/s",
              "vs tinyobjloader");
  for (const Contender& reader : readers) {
    std::printf("%-34s %10.3f %10.1f %15.2fx\n", reader.name, reader.best,
                megabytes / reader.best, tiny / reader.best);
  }

  // Indexing the corners the reader returned; meshoptimizer takes them interleaved.
  const std::size_t cornerCount = corners.positions.size();
  std::vector<float> interleaved(cornerCount * 8);
  for (std::size_t i = 0; i < cornerCount; ++i) {
    std::memcpy(&interleaved[i * 8], &corners.positions[i], 12);
    std::memcpy(&interleaved[i * 8 + 3], &corners.texCoords[i], 8);
    std::memcpy(&interleaved[i * 8 + 5], &corners.normals[i], 12);
  }
  // Each side allocates its own output: the indexed arrays, the remap table.
  MeshArrays indexed;
  std::size_t distinct = 0;
  std::vector<Contender> indexers = {
      {"indexVertices", 7,
       [&] {
         indexed = MeshArrays();
         indexVertices(corners, indexed);
       }},
      {"ordered-map indexer (reference)", 2,
       [&] {
         MeshArrays arrays;
         indexVerticesReference(corners, arrays);
       }},
      {"meshopt_generateVertexRemap", 7,
       [&] {
         const std::unique_ptr<unsigned int[]> remap(new unsigned int[cornerCount]);
         distinct = meshopt_generateVertexRemap(remap.get(), nullptr, cornerCount,
                                                interleaved.data(), cornerCount, 32);
       }},
  };
  timeInRounds(indexers);
  const double meshopt = indexers.back().best;
  std::printf("\n%zu corners, %zu distinct vertices (indexVertices found %zu)\n", cornerCount,
              distinct, indexed.positions.size());
  std::printf("%-34s %10s %10s %16s\n", "Vertex indexing (one core)", "seconds", "Mcorners/s",
              "time / meshopt");
  for (const Contender& indexer : indexers) {
    std::printf("%-34s %10.3f %10.1f %15.2fx\n", indexer.name, indexer.best,
                static_cast<double>(cornerCount) / indexer.best / 1e6, indexer.best / meshopt);
  }
  return 0;
}
