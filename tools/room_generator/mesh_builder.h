// Triangle meshes built from simple parts (boxes, turned profiles, parametric surfaces,
// prisms) and written as OBJ files in the v / vt / vn / full-triangle subset.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// One corner of a triangle. Texture coordinates use the OBJ convention: v = 1 is the top
// row of the image.
struct MeshCorner {
  glm::vec3 position;
  glm::vec2 texCoord;
  glm::vec3 normal;
};

// Three corners per triangle, counter-clockwise seen from the front (outside).
struct ModelMesh {
  std::vector<MeshCorner> corners;
};

// A rectangle of texture space, v upwards.
struct UvRect {
  float u0, v0, u1, v1;
};
constexpr UvRect wholeTexture{0.0f, 0.0f, 1.0f, 1.0f};

// The rectangle of pixels [x0, x1) x [y0, y1) of a size x size image, rows counted from the
// top, shrunk by half a pixel on every side so that filtering stays inside it.
UvRect pixelRect(int size, float x0, float y0, float x1, float y1);

// Point (s, t) in [0, 1]^2 of `rect` (s to the right, t upwards).
glm::vec2 uvAt(const UvRect& rect, float s, float t);

// How the faces of a box take their texture: with `tile` 0 each face is stretched over its
// rectangle (faces in the order +x, -x, +z, -z, +y, -y); otherwise texture coordinates are
// lengths in box units divided by `tile` (for repeating textures), the grain (u) along each
// face's longer side.
struct BoxUv {
  UvRect faces[6] = {wholeTexture, wholeTexture, wholeTexture,
                     wholeTexture, wholeTexture, wholeTexture};
  float tile = 0.0f;
};
BoxUv uniformBoxUv(const UvRect& rect);
BoxUv tiledBoxUv(float tile);

// Adds the box [low, high] mapped through `frame` (any affine matrix; a mirroring frame
// keeps faces turned outwards).
void addBox(ModelMesh& mesh, const glm::mat4& frame, glm::vec3 low, glm::vec3 high,
            const BoxUv& uv);

// A point of a turned profile: radius from the y axis and height. `crease` gives the
// point separate normals for the segments on either side of it.
struct ProfilePoint {
  float radius;
  float height;
  bool crease = false;
};

// Surface of revolution about the frame's y axis, profile from bottom to top (radius 0 at
// either end closes it). u runs around the axis, v along the profile, both over `rect`.
void addLathe(ModelMesh& mesh, const glm::mat4& frame, const std::vector<ProfilePoint>& profile,
              int segments, const UvRect& rect);

// Parametric surface over (s, t) in [0, 1]^2 with smooth normals; its front side is
// d/ds x d/dt. `wrapS` joins the normals of the s = 0 and s = 1 edges; rows whose points all
// coincide (poles) get one shared normal. `rect` maps (s, t) to texture space.
void addSurface(ModelMesh& mesh, const glm::mat4& frame, int sCount, int tCount,
                const std::function<glm::vec3(float, float)>& point, const UvRect& rect,
                bool wrapS);

// Flat polygon (counter-clockwise seen from +z in its own plane, any simple shape), at
// z = 0 of `frame`, facing +z. Texture coordinates are the polygon's bounding box mapped
// over `rect`.
void addPolygon(ModelMesh& mesh, const glm::mat4& frame, const std::vector<glm::vec2>& polygon,
                const UvRect& rect);

// The polygon extruded from z = z0 to z = z1 of `frame`: both caps and the side walls with
// flat normals. Caps map to `capRect`, the walls run along the outline over `sideRect`.
void addPrism(ModelMesh& mesh, const glm::mat4& frame, const std::vector<glm::vec2>& polygon,
              float z0, float z1, const UvRect& capRect, const UvRect& sideRect);

// Applies `transform` to every corner (normals by its inverse transpose; a mirroring
// transform reverses the winding).
void transformMesh(ModelMesh& mesh, const glm::mat4& transform);

// Appends `part` to `mesh`.
void appendMesh(ModelMesh& mesh, const ModelMesh& part);

// Axis-aligned bounds of all corner positions.
void meshBounds(const ModelMesh& mesh, glm::vec3& low, glm::vec3& high);

struct ObjFileStats {
  std::size_t triangles = 0;
  std::size_t distinctVertices = 0;  // distinct (position, texture coordinate, normal) corners
  bool written = false;
};

// Writes `mesh` as OBJ: shared v, vt and vn lines, then one "f a/b/c a/b/c a/b/c" per
// triangle. Numbers are printed with fixed precision, so the file is the same on every run.
ObjFileStats writeObjFile(const std::string& path, const ModelMesh& mesh);
