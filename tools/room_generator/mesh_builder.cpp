// Mesh parts and the OBJ writer of the room generator.
#include "mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>

namespace {

constexpr float twoPi = 6.28318530717958647692f;

// Emits one triangle built in local coordinates through `frame`; a mirroring frame swaps
// two corners so that the front stays counter-clockwise.
void emitTriangle(ModelMesh& mesh, const glm::mat4& frame, MeshCorner a, MeshCorner b,
                  MeshCorner c) {
  // The inverse transpose keeps normals perpendicular to the surface under uneven scaling. With a
  // scale of (2, 1, 1), the direction (1, -1, 0) becomes (2, -1, 0) and its normal (1, 1, 0)
  // becomes (0.5, 1, 0): the dot product is still 0. Using the frame itself would tilt the normal.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(frame));
  for (MeshCorner* corner : {&a, &b, &c}) {
    corner->position = glm::vec3(frame * glm::vec4(corner->position, 1.0f));
    const glm::vec3 normal = normalMatrix * corner->normal;
    // A zero normal is passed on as it is, because normalizing it would divide by zero.
    corner->normal = glm::length(normal) > 0.0f ? glm::normalize(normal) : normal;
  }
  // The determinant is negative when the frame flips an odd number of axes. addPrism relies on
  // this for its bottom cap, which it makes by flipping z.
  if (glm::determinant(glm::mat3(frame)) < 0.0f) std::swap(b, c);
  mesh.corners.push_back(a);
  mesh.corners.push_back(b);
  mesh.corners.push_back(c);
}

// The cross product's length is twice the triangle's area. The lathe and the surface use this to
// drop triangles that collapse where a ring or a row shrinks to a point.
bool degenerate(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  return glm::length(glm::cross(b - a, c - a)) < 1e-9f;
}

// The z part of the 3D cross product: positive when b lies counter-clockwise from a, zero when
// they are parallel.
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Needs a, b, c in counter-clockwise order. Points exactly on an edge count as inside, so an ear
// touching another vertex is not clipped.
bool insideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return cross2(b - a, p - a) >= 0.0f && cross2(c - b, p - b) >= 0.0f &&
         cross2(a - c, p - c) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise polygon; returns index triples.
std::vector<int> triangulatePolygon(const std::vector<glm::vec2>& polygon) {
  // Holds indices into `polygon` rather than points, so the triples still refer to the caller's
  // outline after corners have been removed.
  std::vector<int> remaining(polygon.size());
  for (std::size_t i = 0; i < polygon.size(); ++i) remaining[i] = static_cast<int>(i);
  std::vector<int> triangles;
  while (remaining.size() > 3) {
    bool clipped = false;
    const std::size_t n = remaining.size();
    for (std::size_t i = 0; i < n && !clipped; ++i) {
      // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero when i is
      // 0.
      const int ia = remaining[(i + n - 1) % n], ib = remaining[i], ic = remaining[(i + 1) % n];
      const glm::vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
      // Zero is rejected too, so a corner in the middle of a straight edge is not taken as an ear;
      // it would give a triangle without area.
      if (cross2(b - a, c - b) <= 0.0f) continue;  // reflex corner
      bool empty = true;
      for (int other : remaining) {
        if (other == ia || other == ib || other == ic) continue;
        if (insideTriangle(polygon[other], a, b, c)) empty = false;
      }
      if (!empty) continue;
      // Previous, current, next keeps the outline's counter-clockwise order. For the unit square
      // starting at (0, 0), the first ear is {3, 0, 1}, corner 0 is removed, and {1, 2, 3} is left
      // as the last triangle.
      triangles.insert(triangles.end(), {ia, ib, ic});
      remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break;  // not simple: give up on the rest rather than loop forever
  }
  // Outlines of fewer than three points give no triangles, and a simple one of n points gives n -
  // 2.
  if (remaining.size() == 3) triangles.insert(triangles.end(), remaining.begin(), remaining.end());
  return triangles;
}

}  // namespace

// Converts a rectangle in pixels, rows counted from the top, to texture coordinates with v counted
// from the bottom, hence y1 feeding v0. The edges move in by half a pixel so that linear filtering
// at the rim does not blend in the neighbouring picture. With size 256 and x from 0 to 128, u runs
// from 0.5 / 256 to 127.5 / 256.
UvRect pixelRect(int size, float x0, float y0, float x1, float y1) {
  const float s = static_cast<float>(size);
  return {(x0 + 0.5f) / s, 1.0f - (y1 - 0.5f) / s, (x1 - 0.5f) / s, 1.0f - (y0 + 0.5f) / s};
}

// Nothing is clamped: s or t outside 0 to 1 continues past the rectangle, which the tiled mode of
// addBox uses to repeat a texture.
glm::vec2 uvAt(const UvRect& rect, float s, float t) {
  return {rect.u0 + s * (rect.u1 - rect.u0), rect.v0 + t * (rect.v1 - rect.v0)};
}

BoxUv uniformBoxUv(const UvRect& rect) {
  BoxUv uv;
  for (UvRect& face : uv.faces) face = rect;
  return uv;
}

// A tile length other than zero makes addBox measure texture coordinates in box units instead of
// stretching one picture over each face.
BoxUv tiledBoxUv(float tile) {
  BoxUv uv;
  uv.tile = tile;
  return uv;
}

// Each face gets its own corners with its own flat normal, so the edges stay sharp. Swapping low
// and high gives the same box, since only the centre and absolute half sizes are used.
void addBox(ModelMesh& mesh, const glm::mat4& frame, glm::vec3 low, glm::vec3 high,
            const BoxUv& uv) {
  // Each face: outward normal, then its in-plane axes a and b with a x b = normal, b upwards
  // on the side faces so that pictures on them stand upright.
  struct Face {
    glm::vec3 normal, a, b;
  };
  // The order is +x, -x, +z, -z, +y, -y, and uv.faces is indexed the same way, so reordering this
  // table would move pictures to other faces.
  static const Face faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  const glm::vec3 center = 0.5f * (low + high);
  const glm::vec3 half = 0.5f * (high - low);
  for (int f = 0; f < 6; ++f) {
    const Face& face = faces[f];
    const UvRect& rect = uv.faces[f];
    // The normal has a single non-zero component, so the dot product picks out the half size along
    // that axis; the same trick gives ea and eb.
    const glm::vec3 faceCenter = center + face.normal * glm::abs(glm::dot(half, face.normal));
    const float ea = glm::abs(glm::dot(half, face.a));
    const float eb = glm::abs(glm::dot(half, face.b));
    // Counter-clockwise seen from outside, starting at the lower left, in step with st below.
    const glm::vec3 p[4] = {faceCenter - face.a * ea - face.b * eb,
                            faceCenter + face.a * ea - face.b * eb,
                            faceCenter + face.a * ea + face.b * eb,
                            faceCenter - face.a * ea + face.b * eb};
    const glm::vec2 st[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    MeshCorner c[4];
    for (int i = 0; i < 4; ++i) {
      c[i].position = p[i];
      c[i].normal = face.normal;
      if (uv.tile == 0.0f) {
        c[i].texCoord = uvAt(rect, st[i].x, st[i].y);
      } else {
        // Lengths along the face in box units; the grain follows the longer side.
        float along = glm::dot(p[i], face.a), across = glm::dot(p[i], face.b);
        // On the +z face of a box from (0, 0, 0) to (1, 4, 1), ea is 0.5 and eb is 2, so the
        // height becomes `along`: with a tile of 2 it covers s from 0 to 2. Lengths count from the
        // local origin, not from the face's corner.
        if (eb > ea) std::swap(along, across);
        c[i].texCoord = uvAt(rect, along / uv.tile, across / uv.tile);
      }
    }
    emitTriangle(mesh, frame, c[0], c[1], c[2]);
    emitTriangle(mesh, frame, c[0], c[2], c[3]);
  }
}

// Turns the profile around the y axis, one band of quads per profile segment. The profile must
// climb along the outside of the shape, as its direction decides which side is the front.
void addLathe(ModelMesh& mesh, const glm::mat4& frame, const std::vector<ProfilePoint>& profile,
              int segments, const UvRect& rect) {
  const std::size_t count = profile.size();
  if (count < 2) return;
  // Normal of each profile segment in the (radius, height) plane, pointing outwards.
  std::vector<glm::vec2> segmentNormals(count - 1);
  // Distance travelled along the profile up to each point. Dividing by the total spreads the
  // texture by real length: points at distances 0, 3 and 4 get t of 0, 0.75 and 1.
  std::vector<float> lengthAt(count, 0.0f);
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const glm::vec2 d(profile[k + 1].radius - profile[k].radius,
                      profile[k + 1].height - profile[k].height);
    // A quarter turn clockwise: a segment going straight up, (0, 1), gets (1, 0), away from the
    // axis. Neighbouring points must differ, as a segment of no length has no direction.
    segmentNormals[k] = glm::normalize(glm::vec2(d.y, -d.x));
    lengthAt[k + 1] = lengthAt[k] + glm::length(d);
  }
  // Normal at point k as seen from segment `seg` (k or k - 1).
  auto pointNormal = [&](std::size_t k, std::size_t seg) {
    glm::vec2 n = segmentNormals[seg];
    // On the axis the whole ring is one point, so the only normal that suits every segment around
    // it is straight up or down.
    if (profile[k].radius == 0.0f) return glm::vec2(0.0f, n.y >= 0.0f ? 1.0f : -1.0f);
    if (!profile[k].crease) {
      // A smooth inner point takes the mean direction of its two segments, the same from both
      // sides. End points have one segment and keep its normal, as does each side of a crease.
      if (k > 0 && k + 1 < count) n = glm::normalize(segmentNormals[k - 1] + segmentNormals[k]);
    }
    return n;
  };
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const glm::vec2 n0 = pointNormal(k, k), n1 = pointNormal(k + 1, k);
    for (int j = 0; j < segments; ++j) {
      MeshCorner c[4];
      // The last column uses j + 1 equal to `segments` instead of wrapping to 0, so the texture's
      // s reaches 1 at the seam rather than running backwards across the final quad.
      const int js[4] = {j, j + 1, j + 1, j};
      const std::size_t ks[4] = {k, k, k + 1, k + 1};
      for (int i = 0; i < 4; ++i) {
        const float angle = twoPi * static_cast<float>(js[i]) / static_cast<float>(segments);
        const ProfilePoint& point = profile[ks[i]];
        const glm::vec2 n = ks[i] == k ? n0 : n1;
        const float sine = std::sin(angle), cosine = std::cos(angle);
        c[i].position = {point.radius * sine, point.height, point.radius * cosine};
        c[i].normal = {n.x * sine, n.y, n.x * cosine};
        c[i].texCoord = uvAt(rect, static_cast<float>(js[i]) / static_cast<float>(segments),
                             lengthAt[ks[i]] / lengthAt[count - 1]);
      }
      // Where the lower ring has radius 0, corners 0 and 1 coincide and this triangle is dropped;
      // where the upper ring does, corners 2 and 3 coincide and the next one is. A band touching
      // the axis thus has one triangle per segment.
      if (!degenerate(c[0].position, c[1].position, c[2].position))
        emitTriangle(mesh, frame, c[0], c[1], c[2]);
      if (!degenerate(c[0].position, c[2].position, c[3].position))
        emitTriangle(mesh, frame, c[0], c[2], c[3]);
    }
  }
}

// GCC 14 warns -Wfree-nonheap-object at the end of this function, where `positions` and
// `normals` are destroyed, once it has inlined emitTriangle's push_back (its reallocation
// frees the old buffer): it then mixes up the vectors' pointers. Every buffer here is freed
// only by the vector that allocated it, so the warning is a false positive; it is silenced for
// this one function, and only for GCC.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
// Samples `point` on a grid with s and t from 0 to 1 and joins the samples into quads. Both counts
// must be at least 1. The front is the side that the s direction crossed with the t direction
// points to, so exchanging the parameters turns the surface inside out.
void addSurface(ModelMesh& mesh, const glm::mat4& frame, int sCount, int tCount,
                const std::function<glm::vec3(float, float)>& point, const UvRect& rect,
                bool wrapS) {
  // One more grid line than cells each way. A wrapped surface keeps both its first and last
  // column, at the same place but with different texture coordinates.
  const int columns = sCount + 1, rows = tCount + 1;
  std::vector<glm::vec3> positions(static_cast<std::size_t>(columns * rows));
  std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f));
  auto at = [columns](int i, int j) { return static_cast<std::size_t>(j * columns + i); };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      positions[at(i, j)] = point(static_cast<float>(i) / static_cast<float>(sCount),
                                  static_cast<float>(j) / static_cast<float>(tCount));
  // Area-weighted face normals gathered at the grid points.
  for (int j = 0; j < tCount; ++j) {
    for (int i = 0; i < sCount; ++i) {
      const glm::vec3 &a = positions[at(i, j)], &b = positions[at(i + 1, j)],
                      &c = positions[at(i + 1, j + 1)], &d = positions[at(i, j + 1)];
      // Left unnormalized on purpose: the length is twice the triangle's area, which provides the
      // weighting when they are added up.
      const glm::vec3 n1 = glm::cross(b - a, c - a), n2 = glm::cross(c - a, d - a);
      // Corners a and c belong to both triangles of the quad, b only to the first and d only to
      // the second.
      normals[at(i, j)] += n1 + n2;
      normals[at(i + 1, j)] += n1;
      normals[at(i + 1, j + 1)] += n1 + n2;
      normals[at(i, j + 1)] += n2;
    }
  }
  for (int j = 0; j < rows; ++j) {
    if (wrapS) {
      // Each end column has gathered normals from the cells on one side only. Giving both the sum
      // hides the seam in the shading.
      const glm::vec3 joined = normals[at(0, j)] + normals[at(sCount, j)];
      normals[at(0, j)] = normals[at(sCount, j)] = joined;
    }
    // A row whose points all coincide is a tip, such as the top of a sphere. Its columns share one
    // summed normal; otherwise each triangle around the tip would be shaded with its own.
    bool pole = true;
    glm::vec3 sum(0.0f);
    for (int i = 0; i < columns; ++i) {
      if (glm::length(positions[at(i, j)] - positions[at(0, j)]) > 1e-6f) pole = false;
      sum += normals[at(i, j)];
    }
    if (pole)
      for (int i = 0; i < columns; ++i) normals[at(i, j)] = sum;
  }
  auto corner = [&](int i, int j) {
    MeshCorner c;
    c.position = positions[at(i, j)];
    const glm::vec3 n = normals[at(i, j)];
    // A grid point with no area around it has no normal to normalize, so it gets straight up
    // instead.
    c.normal = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    c.texCoord = uvAt(rect, static_cast<float>(i) / static_cast<float>(sCount),
                      static_cast<float>(j) / static_cast<float>(tCount));
    return c;
  };
  for (int j = 0; j < tCount; ++j) {
    for (int i = 0; i < sCount; ++i) {
      const MeshCorner a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1),
                       d = corner(i, j + 1);
      // At a tip in the first row a and b coincide and this triangle vanishes; at one in the last
      // row c and d do, and the other vanishes.
      if (!degenerate(a.position, b.position, c.position)) emitTriangle(mesh, frame, a, b, c);
      if (!degenerate(a.position, c.position, d.position)) emitTriangle(mesh, frame, a, c, d);
    }
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Fills a flat outline in the plane z = 0, facing +z. The outline must be simple and
// counter-clockwise for triangulatePolygon, and its bounding box is stretched over `rect`.
void addPolygon(ModelMesh& mesh, const glm::mat4& frame, const std::vector<glm::vec2>& polygon,
                const UvRect& rect) {
  glm::vec2 low(1e30f), high(-1e30f);
  for (const glm::vec2& p : polygon) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  // The lower limit avoids dividing by zero when the outline has no width or height.
  const glm::vec2 extent = glm::max(high - low, glm::vec2(1e-6f));
  const std::vector<int> triangles = triangulatePolygon(polygon);
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    MeshCorner c[3];
    for (int k = 0; k < 3; ++k) {
      const glm::vec2 p = polygon[static_cast<std::size_t>(triangles[i + k])];
      c[k].position = {p, 0.0f};
      c[k].normal = {0, 0, 1};
      const glm::vec2 st = (p - low) / extent;
      c[k].texCoord = uvAt(rect, st.x, st.y);
    }
    emitTriangle(mesh, frame, c[0], c[1], c[2]);
  }
}

// Expects a counter-clockwise outline and z0 below z1; the cap at z1 faces +z and the one at z0
// faces -z.
void addPrism(ModelMesh& mesh, const glm::mat4& frame, const std::vector<glm::vec2>& polygon,
              float z0, float z1, const UvRect& capRect, const UvRect& sideRect) {
  // glm matrices are written column by column, so the last four numbers are the translation that
  // lifts the flat polygon to z1.
  addPolygon(mesh, frame * glm::mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z1, 1), polygon,
             capRect);
  // The bottom cap: the same outline mirrored through z, so that it faces -z.
  addPolygon(mesh, frame * glm::mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, z0, 1), polygon,
             capRect);
  // The modulo brings in the closing edge from the last point back to the first, so the sides wrap
  // the texture exactly once.
  float perimeter = 0.0f;
  for (std::size_t i = 0; i < polygon.size(); ++i)
    perimeter += glm::length(polygon[(i + 1) % polygon.size()] - polygon[i]);
  float travelled = 0.0f;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const glm::vec2 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    const float length = glm::length(q - p);
    // Such a short edge, for instance from a repeated point, has no usable direction for the
    // division below.
    if (length < 1e-7f) continue;
    const glm::vec2 e = (q - p) / length;
    // The edge direction turned clockwise, which points outwards for a counter-clockwise outline:
    // a bottom edge along (1, 0) gets (0, -1).
    const glm::vec3 normal(e.y, -e.x, 0.0f);
    // For a 3 by 1 rectangle the perimeter is 8, so the first long side takes s from 0 to 0.375
    // and the short side after it goes on to 0.5.
    const float s0 = travelled / perimeter, s1 = (travelled + length) / perimeter;
    travelled += length;
    const MeshCorner a{{p, z0}, uvAt(sideRect, s0, 0), normal};
    const MeshCorner b{{q, z0}, uvAt(sideRect, s1, 0), normal};
    const MeshCorner c{{q, z1}, uvAt(sideRect, s1, 1), normal};
    const MeshCorner d{{p, z1}, uvAt(sideRect, s0, 1), normal};
    emitTriangle(mesh, frame, a, b, c);
    emitTriangle(mesh, frame, a, c, d);
  }
}

// Rebuilds the mesh through emitTriangle instead of moving positions alone, so normals and winding
// stay right under scaling and mirroring.
void transformMesh(ModelMesh& mesh, const glm::mat4& transform) {
  ModelMesh moved;
  for (std::size_t i = 0; i + 2 < mesh.corners.size(); i += 3)
    emitTriangle(moved, transform, mesh.corners[i], mesh.corners[i + 1], mesh.corners[i + 2]);
  mesh = std::move(moved);
}

// Corners carry no indices, so joining two meshes needs no renumbering. `part` must be a different
// object from `mesh`, because the insertion may move the storage being read.
void appendMesh(ModelMesh& mesh, const ModelMesh& part) {
  mesh.corners.insert(mesh.corners.end(), part.corners.begin(), part.corners.end());
}

// An empty mesh leaves low at 1e30 and high at -1e30, so low above high marks that there were no
// corners.
void meshBounds(const ModelMesh& mesh, glm::vec3& low, glm::vec3& high) {
  low = glm::vec3(1e30f);
  high = glm::vec3(-1e30f);
  for (const MeshCorner& c : mesh.corners) {
    low = glm::min(low, c.position);
    high = glm::max(high, c.position);
  }
}

// Merges equal corner data by comparing the printed text, so values that agree after rounding
// share a line. Everything is formatted before the file is opened.
ObjFileStats writeObjFile(const std::string& path, const ModelMesh& mesh) {
  ObjFileStats stats;
  // Each distinct printed line gets one 1-based index, in order of first use.
  struct LineTable {
    std::map<std::string, int> index;
    std::vector<std::string> lines;
    int add(const std::string& line) {
      // emplace leaves an existing entry alone, so a repeated line returns its first number and
      // the new number offered here is ignored.
      auto [it, inserted] = index.emplace(line, static_cast<int>(lines.size()) + 1);
      if (inserted) lines.push_back(line);
      return it->second;
    }
  };
  LineTable positions, texCoords, normals;
  std::vector<std::tuple<int, int, int>> corners;
  char line[128];
  for (const MeshCorner& c : mesh.corners) {
    std::snprintf(line, sizeof line, "v %.5f %.5f %.5f", c.position.x, c.position.y,
                  c.position.z);
    const int p = positions.add(line);
    std::snprintf(line, sizeof line, "vt %.5f %.5f", c.texCoord.x, c.texCoord.y);
    const int t = texCoords.add(line);
    const glm::vec3 n = glm::length(c.normal) > 0.0f ? glm::normalize(c.normal) : c.normal;
    std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f", n.x, n.y, n.z);
    const int k = normals.add(line);
    corners.emplace_back(p, t, k);
  }
  // Counts different position, texture and normal combinations, the vertices an indexed mesh would
  // need. A box from addBox with one picture per face has 36 corners and 8 positions but 24
  // combinations, as each face has its own normal.
  std::map<std::tuple<int, int, int>, int> distinct;
  for (const auto& corner : corners) distinct.emplace(corner, 0);

  // Binary: the lines end in '\n' alone on every system (Windows' text mode would add '\r').
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return stats;
  std::fprintf(file, "# Made by room_generator: positions, texture coordinates, normals, "
                     "triangles.\n");
  // The three kinds are numbered separately, so each table starts at 1 whatever is written before
  // it.
  for (const auto* table : {&positions, &texCoords, &normals})
    for (const std::string& text : table->lines) std::fprintf(file, "%s\n", text.c_str());
  // Three corners in a row form a triangle, and each is printed as position/texture/normal, the
  // order the tuples were filled in.
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
    std::fprintf(file, "f");
    for (std::size_t k = i; k < i + 3; ++k)
      std::fprintf(file, " %d/%d/%d", std::get<0>(corners[k]), std::get<1>(corners[k]),
                   std::get<2>(corners[k]));
    std::fprintf(file, "\n");
  }
  // Closing flushes the buffered output, so a full disk may only show up here; that is why its
  // result decides `written`.
  stats.written = std::fclose(file) == 0;
  stats.triangles = corners.size() / 3;
  stats.distinctVertices = distinct.size();
  return stats;
}
