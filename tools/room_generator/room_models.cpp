// The room's plane, the shelf, the books and the cardboard box.
#include "room_models.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

UvRect region(const PixelRect& rect) {
  return pixelRect(textureSize, rect.x0, rect.y0, rect.x1, rect.y1);
}

namespace {

const glm::mat4 identity(1.0f);

// Linear part of a scene placement without its translation: parts are built in world axes
// around the object's origin and then brought into model space with its inverse.
glm::mat4 turnAndScale(float angleAboutY, float scale) {
  return glm::scale(glm::rotate(identity, angleAboutY, glm::vec3(0, 1, 0)), glm::vec3(scale));
}

// A slab whose plan (x, z points in either winding) is extruded from y0 to y1, with wood
// grain tiled every `tile` units.
void addPlanSlab(ModelMesh& mesh, std::vector<glm::vec2> plan, float y0, float y1, float tile) {
  std::vector<glm::vec2> outline;  // polygon coordinates (x, -z): counter-clockwise from +y
  float area = 0.0f;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    outline.push_back({plan[i].x, -plan[i].y});
    const glm::vec2 a = plan[i], b = plan[(i + 1) % plan.size()];
    area += a.x * -b.y - b.x * -a.y;
  }
  if (area < 0.0f) std::reverse(outline.begin(), outline.end());
  glm::vec2 low(1e30f), high(-1e30f);
  float perimeter = 0.0f;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    low = glm::min(low, outline[i]);
    high = glm::max(high, outline[i]);
    perimeter += glm::length(outline[(i + 1) % outline.size()] - outline[i]);
  }
  // Polygon x -> world x, polygon y -> world -z, extrusion -> world y.
  const glm::mat4 frame(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, -1, 0), glm::vec4(0, 1, 0, 0),
                        glm::vec4(0, 0, 0, 1));
  const glm::vec2 extent = (high - low) / tile;
  addPrism(mesh, frame, outline, y0, y1, {0.0f, 0.0f, extent.x, extent.y},
           {0.0f, 0.0f, perimeter / tile, (y1 - y0) / tile});
}

}  // namespace

ModelMesh buildRoomPlane() {
  // [-1, 1]^2 in x-z facing +y. The walls' matrices stand it up (its normal turns towards
  // the room) and the floor's keeps it flat; ten texture repeats each way, v running
  // against z so that the back wall's pictures stand upright.
  ModelMesh mesh;
  constexpr int cells = 4;
  constexpr float repeats = 10.0f;
  addSurface(
      mesh, identity, cells, cells,
      [](float s, float t) { return glm::vec3(-1.0f + 2.0f * s, 0.0f, 1.0f - 2.0f * t); },
      {0.0f, 0.0f, repeats, repeats}, false);
  return mesh;
}

ModelMesh buildShelf() {
  // Built in world units around the world origin (the shelf's translation is zero), then
  // mapped back through its rotation and scale by 20. Board tops stand at 3.2, 8.6, 11.0
  // and 13.4 (the top). The camera's tour flies between the 8.6 and 11.0 boards to within
  // 0.5 of the back and out past the left side's front edge, so that row has no dividers
  // and the front stands wide (inner faces at x = +-8.75); the angled side walls of the room
  // meet the back wall at x = +-8.36, so the sides taper to +-8.3 at the back.
  ModelMesh mesh;
  const float back = -3.48f, front = 1.7f;
  const float innerBack = 8.0f, innerFront = 8.75f, side = 0.3f, tile = 6.0f;
  for (float s : {-1.0f, 1.0f}) {
    addPlanSlab(mesh,
                {{s * innerBack, back}, {s * (innerBack + side), back},
                 {s * (innerFront + side), front}, {s * innerFront, front}},
                0.5f, 13.15f, tile);
  }
  addPlanSlab(mesh,
              {{-(innerBack + side), back}, {innerBack + side, back},
               {innerFront + side + 0.1f, front + 0.1f}, {-(innerFront + side + 0.1f), front + 0.1f}},
              13.15f, 13.4f, tile);  // top
  addBox(mesh, identity, {-(innerFront + side + 0.1f), 13.0f, front},
         {innerFront + side + 0.1f, 13.15f, front + 0.08f}, tiledBoxUv(tile));  // moulding
  addBox(mesh, identity, {-innerBack, 0.5f, back}, {innerBack, 13.15f, back + 0.08f},
         tiledBoxUv(tile));  // back panel
  const float boardBack = back + 0.08f;
  const float boardBackHalf = innerBack + (innerFront - innerBack) * 0.08f / (front - back);
  for (float boardTop : {3.2f, 8.6f, 11.0f}) {
    addPlanSlab(mesh,
                {{-boardBackHalf, boardBack}, {boardBackHalf, boardBack}, {innerFront, front},
                 {-innerFront, front}},
                boardTop - 0.25f, boardTop, tile);
  }
  const BoxUv wood = tiledBoxUv(tile);
  auto box = [&](glm::vec3 low, glm::vec3 high) { addBox(mesh, identity, low, high, wood); };
  box({-innerFront, 0.5f, front - 0.25f}, {innerFront, 0.9f, front - 0.15f});  // recessed plinth

  // Four cabinet doors under the lowest board, each with a raised panel and a turned knob.
  const float doorWidth = 2.0f * innerFront / 4.0f;
  for (int door = 0; door < 4; ++door) {
    const float x0 = -innerFront + doorWidth * static_cast<float>(door) + 0.03f;
    const float x1 = x0 + doorWidth - 0.06f;
    box({x0, 0.9f, front - 0.12f}, {x1, 2.92f, front - 0.02f});
    box({x0 + 0.35f, 1.2f, front - 0.02f}, {x1 - 0.35f, 2.62f, front + 0.03f});
    const float knobX = door % 2 == 0 ? x1 - 0.22f : x0 + 0.22f;
    addLathe(mesh,
             glm::rotate(glm::translate(identity, glm::vec3(knobX, 1.95f, front - 0.02f)),
                         1.5708f, glm::vec3(1, 0, 0)),
             {{0.06f, 0.0f}, {0.05f, 0.06f}, {0.1f, 0.12f}, {0.09f, 0.17f}, {0.0f, 0.19f}}, 12,
             {0.2f, 0.2f, 0.4f, 0.4f});
  }
  transformMesh(mesh, glm::inverse(turnAndScale(1.5708f, 20.0f)));
  return mesh;
}

ModelMesh buildBooks() {
  // World axes around the set's origin (-2, 3.2, 0), scale 10 undone at the end: a row of
  // upright books standing on y = 0 with their spines flush at z = 0.75 facing the room,
  // and one book leaning against the last of them.
  ModelMesh mesh;
  struct Book {
    float thickness, height, depth;
  };
  static const Book books[] = {{0.30f, 2.05f, 1.35f}, {0.22f, 1.80f, 1.20f},
                               {0.34f, 2.30f, 1.50f}, {0.18f, 1.65f, 1.10f},
                               {0.26f, 2.15f, 1.40f}, {0.28f, 1.95f, 1.30f},
                               {0.20f, 1.70f, 1.15f}, {0.32f, 2.25f, 1.45f},
                               {0.24f, 1.60f, 1.10f}};
  const float spineFront = 0.75f;
  const UvRect pages = region(booksLayout::pages);
  auto spineRect = [](int i) {
    const float x0 = booksLayout::spineWidth * static_cast<float>(i);
    return pixelRect(textureSize, x0, 0.0f, x0 + booksLayout::spineWidth,
                     booksLayout::spineBottom);
  };
  auto clothRect = [](int i) {
    const float x0 = booksLayout::spineWidth * static_cast<float>(i);
    return pixelRect(textureSize, x0, booksLayout::spineBottom, x0 + booksLayout::spineWidth,
                     static_cast<float>(textureSize));
  };
  // One book in its own frame: covers at x = 0 and x = thickness, spine towards +z.
  auto addBook = [&](const glm::mat4& frame, int index, const Book& book) {
    const float board = 0.035f;
    BoxUv cover = uniformBoxUv(clothRect(index));
    addBox(mesh, frame, {0.0f, 0.0f, -book.depth}, {board, book.height, 0.0f}, cover);
    addBox(mesh, frame, {book.thickness - board, 0.0f, -book.depth},
           {book.thickness, book.height, 0.0f}, cover);
    BoxUv spine = cover;
    spine.faces[2] = spineRect(index);  // +z face
    addBox(mesh, frame, {board, 0.0f, -0.05f}, {book.thickness - board, book.height, 0.0f},
           spine);
    addBox(mesh, frame, {board, 0.04f, -book.depth + 0.04f},
           {book.thickness - board, book.height - 0.04f, -0.05f}, uniformBoxUv(pages));
  };

  float x = -1.45f;
  int index = 0;
  for (const Book& book : books) {
    addBook(glm::translate(identity, glm::vec3(x, 0.0f, spineFront)), index, book);
    x += book.thickness + 0.01f;
    ++index;
  }
  // The leaning book pivots on its lower left edge and rests on the top corner of the last
  // upright book: gap = height of that book x tan(lean).
  const Book leaning{0.27f, 2.1f, 1.38f};
  const float lean = 0.32f;
  const float lastTop = books[8].height;
  const float pivotX = x - 0.01f + lastTop * std::tan(lean);
  addBook(glm::rotate(glm::translate(identity, glm::vec3(pivotX, 0.0f, spineFront)), lean,
                      glm::vec3(0, 0, 1)),
          index, leaning);
  transformMesh(mesh, glm::inverse(turnAndScale(1.5708f, 10.0f)) *
                          glm::scale(identity, glm::vec3(1.15f)));
  return mesh;
}

ModelMesh buildCardboardBox() {
  // World axes around (3, 3.2, -1), scale 0.75 undone at the end: a closed box 2.7 wide,
  // 2.0 high and 1.9 deep standing on y = 0, its tape and print in the texture.
  ModelMesh mesh;
  BoxUv uv;
  uv.faces[0] = uv.faces[1] = region(cardboardLayout::endSide);
  uv.faces[2] = uv.faces[3] = region(cardboardLayout::longSide);
  uv.faces[4] = region(cardboardLayout::top);
  uv.faces[5] = region(cardboardLayout::bottom);
  addBox(mesh, identity, {-1.35f, 0.0f, -0.95f}, {1.35f, 2.0f, 0.95f}, uv);
  transformMesh(mesh, glm::inverse(turnAndScale(1.5708f, 0.75f)));
  return mesh;
}
