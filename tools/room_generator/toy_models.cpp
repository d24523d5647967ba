// The toys and ornaments that stand on the shelf: a head on a plinth, an airplane on a
// display stand, a toy car, a warship, a sailing ship on its cradle, a snow-globe base.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "room_models.h"

namespace {

const glm::mat4 identity(1.0f);
constexpr float pi = 3.14159265358979f;

glm::mat4 translation(glm::vec3 offset) { return glm::translate(identity, offset); }

// A frame at `origin` whose y axis is `up` (unit length), for parts that must stand
// upright in the world inside a model that the scene tilts.
glm::mat4 uprightFrame(glm::vec3 origin, glm::vec3 up) {
  const glm::vec3 side = glm::normalize(std::abs(up.x) < 0.9f
                                            ? glm::cross(up, glm::vec3(0, 0, 1)) * -1.0f
                                            : glm::cross(up, glm::vec3(0, 1, 0)));
  const glm::vec3 third = glm::cross(side, up);
  return glm::mat4(glm::vec4(side, 0), glm::vec4(up, 0), glm::vec4(third, 0),
                   glm::vec4(origin, 1));
}

// The world's up direction in the model space of a placement with rotation `turn`.
glm::vec3 worldUpIn(const glm::mat4& turn) {
  return glm::normalize(glm::transpose(glm::mat3(turn)) * glm::vec3(0, 1, 0));
}

// A cylinder of `radius` along the frame's y axis from `y0` to `y1`, ends closed.
void addRod(ModelMesh& mesh, const glm::mat4& frame, float radius, float y0, float y1,
            int segments, const UvRect& rect) {
  addLathe(mesh, frame,
           {{0.0f, y0}, {radius, y0, true}, {radius, y1, true}, {0.0f, y1}}, segments, rect);
}

// Frame whose y axis runs from a to b (for rods between two points).
glm::mat4 frameBetween(glm::vec3 a, glm::vec3 b) {
  const glm::vec3 axis = glm::normalize(b - a);
  return uprightFrame(a, axis);
}

// Double-sided flat polygon (sails, flags): the front at +z of `frame`, the back at
// -z, `thickness` apart.
void addSheet(ModelMesh& mesh, const glm::mat4& frame, const std::vector<glm::vec2>& outline,
              float thickness, const UvRect& rect) {
  addPolygon(mesh, frame * translation({0, 0, thickness * 0.5f}), outline, rect);
  addPolygon(mesh, frame * glm::scale(translation({0, 0, -thickness * 0.5f}), {1, 1, -1}),
             outline, rect);
}

// Double-sided curved sheet from a parametric surface: both faces share the points, offset
// along the front's normal by half `thickness` each way.
void addCurvedSheet(ModelMesh& mesh, const glm::mat4& frame, int sCount, int tCount,
                    const std::function<glm::vec3(float, float)>& point, glm::vec3 frontNormal,
                    float thickness, const UvRect& rect) {
  const glm::vec3 offset = frontNormal * (thickness * 0.5f);
  addSurface(mesh, frame, sCount, tCount,
             [&](float s, float t) { return point(s, t) + offset; }, rect, false);
  addSurface(mesh, frame, sCount, tCount,
             [&](float s, float t) { return point(1.0f - s, t) - offset; },
             {rect.u1, rect.v0, rect.u0, rect.v1}, false);
}

// Wing-like lofted airfoil along the frame's x axis from `x0` to `x1` (span measured from
// x = 0), chord along +z starting at `leadingEdge`, tips rounded to a point at |x| = span.
void addAirfoil(ModelMesh& mesh, const glm::mat4& frame, float x0, float x1, float span,
                float rootChord, float tipChord, float leadingEdge, float sweep,
                float dihedral, const UvRect& rect) {
  // Section from the leading edge under the bottom to the trailing edge, then over the top.
  static const glm::vec2 section[] = {{0.0f, 0.0f},   {0.05f, -0.03f}, {0.2f, -0.04f},
                                      {0.45f, -0.035f}, {0.75f, -0.02f}, {1.0f, 0.0f},
                                      {0.75f, 0.05f}, {0.45f, 0.09f},  {0.2f, 0.1f},
                                      {0.05f, 0.06f}, {0.0f, 0.0f}};
  constexpr int sectionPoints = 10;
  // s runs around the section (its seam at the leading edge), t along the span from x1 to
  // x0, so that the front side faces outwards and the rounded tips are poles.
  auto point = [=](float s, float t) {
    const float x = x1 + (x0 - x1) * t;
    const float along = std::abs(x) / span;
    const float round = std::sqrt(std::max(0.0f, 1.0f - std::pow(along, 4.0f)));
    const float chord = (rootChord + (tipChord - rootChord) * along) * round;
    const float f = s * static_cast<float>(sectionPoints);
    const int k = std::min(static_cast<int>(f), sectionPoints - 1);
    const glm::vec2 p = glm::mix(section[k], section[k + 1], f - static_cast<float>(k));
    const float lead = leadingEdge + sweep * along + (rootChord - chord) * 0.35f;
    return glm::vec3(x, p.y * chord * 1.2f + dihedral * std::abs(x), lead + p.x * chord);
  };
  addSurface(mesh, frame, sectionPoints, 24, point, rect, true);
}

// An ellipsoid (or a slice of one in latitude) with the texture's u around y.
void addEllipsoid(ModelMesh& mesh, const glm::mat4& frame, glm::vec3 radii, float latitude0,
                  float latitude1, int sCount, int tCount, const UvRect& rect) {
  addSurface(
      mesh, frame, sCount, tCount,
      [=](float s, float t) {
        const float phi = 2.0f * pi * s + pi;
        const float theta = latitude0 + (latitude1 - latitude0) * t;
        return glm::vec3(radii.x * std::cos(theta) * std::cos(phi), radii.y * std::sin(theta),
                         -radii.z * std::cos(theta) * std::sin(phi));
      },
      rect, true);
}

}  // namespace

ModelMesh buildHead() {
  // A stylised monkey head on a turned plinth. The scene tilts the model by -0.5 about x
  // (after turning it to face the room), so the head faces +x with a curious sideways tilt
  // while the plinth and neck are built along the world's up direction, the plinth's foot
  // 0.6 below the origin: on the lowest board.
  using namespace headLayout;
  ModelMesh mesh;
  const glm::vec3 up = worldUpIn(glm::rotate(identity, -0.5f, glm::vec3(1, 0, 0)));
  const glm::vec3 foot = -0.6f * up;
  const glm::mat4 stand = uprightFrame(foot, up);
  addLathe(mesh, stand,
           {{0.0f, 0.0f}, {0.42f, 0.0f, true}, {0.43f, 0.04f}, {0.42f, 0.07f, true},
            {0.37f, 0.09f}, {0.35f, 0.12f, true}, {0.22f, 0.15f}, {0.2f, 0.17f, true},
            {0.0f, 0.17f}},
           32, region(plinth));
  addLathe(mesh, stand, {{0.17f, 0.15f}, {0.15f, 0.45f}, {0.14f, 0.75f}, {0.0f, 0.8f}}, 20,
           region(fur));

  const glm::vec3 center = foot + 1.05f * up;
  auto bump = [](float a, float b) { return std::exp(-(a * a + b * b)); };
  addSurface(
      mesh, translation(center), 48, 32,
      [&](float s, float t) {
        const float phi = 2.0f * pi * s + pi;  // 0 at the face (+x)
        const float longitude = phi > pi ? phi - 2.0f * pi : phi;
        const float theta = pi * (t - 0.5f);
        float r = 1.0f;
        r += 0.30f * bump(longitude / 0.45f, (theta + 0.3f) / 0.24f);   // muzzle
        r += 0.06f * bump(longitude / 0.75f, (theta - 0.24f) / 0.09f);  // brow
        r -= 0.07f * bump((std::abs(longitude) - eyeLongitude) / 0.16f,
                          (theta - eyeLatitude) / 0.12f);               // eye sockets
        r += 0.05f * bump(longitude / 0.12f, (theta + 0.1f) / 0.08f);   // nose
        r -= 0.05f * bump(longitude / 0.5f, (theta + 0.62f) / 0.12f);   // under the chin
        return r * glm::vec3(0.46f * std::cos(theta) * std::cos(phi), 0.5f * std::sin(theta),
                             -0.44f * std::cos(theta) * std::sin(phi));
      },
      region(head), true);

  // Eyes in the sockets: small balls whose front carries the painted iris.
  for (float side : {-1.0f, 1.0f}) {
    const float longitude = side * eyeLongitude;  // positive longitude lies towards -z
    const glm::vec3 direction(std::cos(eyeLatitude) * std::cos(longitude),
                              std::sin(eyeLatitude),
                              -std::cos(eyeLatitude) * std::sin(longitude));
    const glm::vec3 socket = direction * glm::vec3(0.46f, 0.5f, 0.44f) * 0.9f;
    addEllipsoid(mesh, translation(center + socket), glm::vec3(0.1f), -pi / 2, pi / 2, 16, 12, region(eye));
  }
  // Ears: flat discs on either side, turned a little forwards.
  for (float side : {-1.0f, 1.0f}) {
    const glm::mat4 earFrame =
        glm::rotate(translation(center + glm::vec3(-0.02f, 0.04f, side * 0.43f)), -0.5f * side,
                    glm::vec3(0, 1, 0));
    addEllipsoid(mesh, earFrame, {0.16f, 0.19f, 0.06f}, -pi / 2, pi / 2, 16, 10,
                 region(ear));
  }
  // Grown about the plinth's foot to suit the shelf.
  transformMesh(mesh, glm::translate(glm::scale(translation(foot), glm::vec3(1.3f)), -foot));
  return mesh;
}

ModelMesh buildAirplane() {
  // A propeller monoplane, nose towards -z, on a display stand whose foot lies at the
  // origin and whose rod rises along the world's up direction through the scene's tilts;
  // the scene banks the airplane and shrinks it by 10.
  using namespace airplaneLayout;
  ModelMesh mesh;
  const glm::mat4 turn = glm::rotate(glm::rotate(identity, 2.0f, glm::vec3(0, 1, 0)), 0.5f,
                                     glm::vec3(0, 1, 1));
  const glm::vec3 up = worldUpIn(turn);
  const glm::mat4 stand = uprightFrame(glm::vec3(0.0f), up);
  addLathe(mesh, stand,
           {{0.0f, 0.0f}, {3.0f, 0.0f, true}, {3.2f, 0.12f}, {3.1f, 0.3f, true},
            {2.6f, 0.42f}, {0.6f, 0.5f, true}, {0.0f, 0.5f}},
           32, region(standBlack));
  addRod(mesh, stand, 0.25f, 0.4f, 7.5f, 12, region(standBrass));

  const glm::mat4 body = translation(up * 7.5f);
  const glm::mat4 alongBody = glm::rotate(body, -pi / 2, glm::vec3(1, 0, 0));  // y -> -z
  addLathe(mesh, alongBody,
           {{0.0f, -8.8f}, {0.4f, -8.6f, true}, {0.65f, -7.0f}, {1.05f, -4.0f},
            {1.4f, -1.0f}, {1.5f, 1.5f}, {1.45f, 4.0f}, {1.38f, 6.4f, true},
            {1.42f, 6.5f}, {1.42f, 8.0f}, {1.15f, 8.4f, true}, {0.0f, 8.45f}},
           24, region(fuselage));
  addLathe(mesh, alongBody, {{0.8f, 8.4f}, {0.65f, 9.2f}, {0.0f, 9.9f}}, 16, region(spinner));
  for (float blade : {0.0f, pi}) {
    const glm::mat4 bladeFrame =
        glm::rotate(glm::rotate(body * translation({0, 0, -9.0f}), blade, glm::vec3(0, 0, 1)),
                    0.35f, glm::vec3(0, 1, 0));
    addBox(mesh, bladeFrame, {-0.32f, 0.5f, -0.07f}, {0.32f, 3.4f, 0.07f},
           uniformBoxUv(region(propeller)));
  }
  addAirfoil(mesh, body * translation({0, -0.75f, 0}), -11.0f, 11.0f, 11.0f, 4.0f, 2.4f,
             -2.4f, 0.6f, 0.06f, region(wing));
  addAirfoil(mesh, body * translation({0, 0.35f, 0}), -4.4f, 4.4f, 4.4f, 2.3f, 1.4f, 5.9f,
             0.3f, 0.0f, region(tailplane));
  addAirfoil(mesh, glm::rotate(body * translation({0, 0.5f, 0}), pi / 2, glm::vec3(0, 0, 1)),
             0.0f, 3.6f, 3.6f, 2.6f, 1.3f, 5.6f, 1.2f, 0.0f, region(fin));
  addEllipsoid(mesh, body * translation({0, 0.9f, -1.2f}), {0.95f, 1.05f, 2.4f}, 0.0f, pi / 2,
               20, 8, region(canopy));
  // Grown about the stand's foot to fill its compartment (2.15 high).
  transformMesh(mesh, glm::scale(identity, glm::vec3(1.4f)));
  return mesh;
}

ModelMesh buildToyCar() {
  // A tin toy car, nose towards +x, wheels on y = 0; the scene shrinks it by 10.
  using namespace toyCarLayout;
  ModelMesh mesh;
  std::vector<glm::vec2> side;  // rounded side outline of the body, counter-clockwise
  const glm::vec2 corners[] = {{7.6f, 1.3f}, {7.4f, 3.7f}, {-7.4f, 3.9f}, {-7.7f, 1.3f}};
  const float radii[] = {0.5f, 0.9f, 0.9f, 0.5f};
  const float startAngles[] = {-pi / 2, 0.0f, pi / 2, pi};
  for (int c = 0; c < 4; ++c) {
    const glm::vec2 inward(c == 0 || c == 1 ? -1.0f : 1.0f, c == 0 || c == 3 ? 1.0f : -1.0f);
    const glm::vec2 center = corners[c] + inward * radii[c];
    for (int k = 0; k <= 4; ++k) {
      const float a = startAngles[c] + (pi / 2) * static_cast<float>(k) / 4.0f;
      side.push_back(center + radii[c] * glm::vec2(std::cos(a), std::sin(a)));
    }
  }
  addPrism(mesh, identity, side, -3.3f, 3.3f, region(bodySide), region(bodyStrip));
  // The cabin, narrower than the body; its caps carry the side windows.
  addPrism(mesh, identity, cabinOutline, -2.9f, 2.9f, region(cabinSide), region(cabinStrip));

  for (float x : {-5.0f, 5.0f}) {
    for (float zSide : {-1.0f, 1.0f}) {
      const glm::mat4 wheel = glm::rotate(translation({x, 1.62f, zSide * 3.45f}),
                                          zSide * pi / 2, glm::vec3(1, 0, 0));  // y -> +-z
      addLathe(mesh, wheel,
               {{0.9f, -0.72f}, {1.3f, -0.74f, true}, {1.5f, -0.68f}, {1.6f, -0.45f},
                {1.62f, 0.0f}, {1.6f, 0.45f}, {1.5f, 0.68f}, {1.3f, 0.74f, true},
                {0.9f, 0.72f, true}},
               24, region(tire));
      addLathe(mesh, wheel,
               {{0.92f, 0.7f}, {0.85f, 0.8f}, {0.5f, 0.9f}, {0.2f, 1.0f}, {0.0f, 1.02f}}, 16,
               region(hub));
    }
  }
  addBox(mesh, identity, {7.4f, 1.2f, -3.5f}, {8.2f, 2.0f, 3.5f}, uniformBoxUv(region(chrome)));
  addBox(mesh, identity, {-8.3f, 1.2f, -3.5f}, {-7.5f, 2.0f, 3.5f},
         uniformBoxUv(region(chrome)));
  addBox(mesh, identity, {7.3f, 2.1f, -1.6f}, {7.75f, 3.3f, 1.6f}, uniformBoxUv(region(grille)));
  for (float z : {-2.4f, 2.4f}) {
    addLathe(mesh, glm::rotate(translation({7.2f, 2.85f, z}), -pi / 2, glm::vec3(0, 0, 1)),
             {{0.55f, 0.0f}, {0.55f, 0.3f, true}, {0.45f, 0.45f}, {0.0f, 0.5f}}, 16,
             region(headlight));
    addBox(mesh, identity, {-7.85f, 2.6f, z - 0.5f}, {-7.45f, 3.3f, z + 0.5f},
           uniformBoxUv(region(taillight)));
  }
  transformMesh(mesh, glm::scale(identity, glm::vec3(1.4f)));  // about the wheels' ground
  return mesh;
}

ModelMesh buildWarship() {
  // A waterline model of a grey warship, bow towards +z, flat bottom at y = -0.5 (the
  // board under the model's origin); the scene shrinks it by 10.
  using namespace warshipLayout;
  ModelMesh mesh;
  const float bottom = -0.5f, length = 11.0f;
  auto breadth = [](float z) {  // half-breadth of the deck edge
    if (z > 2.0f) return 1.6f * std::pow(std::max(0.0f, 1.0f - ((z - 2.0f) / 9.0f) * ((z - 2.0f) / 9.0f)), 0.75f);
    if (z < -4.0f) return 1.6f - 0.5f * (-4.0f - z) / 7.0f;
    return 1.6f;
  };
  auto deckHeight = [](float z) {
    const float rise = std::max(0.0f, (z - 3.0f) / 8.0f);
    return 1.4f + 0.7f * rise * rise;
  };
  constexpr int stations = 32;
  // Hull sides: s runs around the outline (port side stern to bow, starboard bow to stern,
  // across the transom), t from the bottom up to the deck edge.
  auto outline = [&](float s, float& x, float& z) {
    const float u = s * 2.0f;
    if (u <= 1.0f) {
      z = -length + 2.0f * length * u;
      x = -breadth(z);
    } else {
      z = length - 2.0f * length * (u - 1.0f);
      x = breadth(z);
    }
  };
  addSurface(
      mesh, identity, 2 * stations, 6,
      [&](float s, float t) {
        float x, z;
        outline(s, x, z);
        const float tuck = 0.9f + 0.1f * t;  // the sides flare a little towards the deck
        return glm::vec3(x * tuck, bottom + (deckHeight(z) - bottom) * t, z);
      },
      region(hull), false);
  auto deckPoint = [&](float s, float t, bool top) {
    const float z = -length + 2.0f * length * s;
    const float b = breadth(z) * (top ? 1.0f : 0.9f);
    return glm::vec3(top ? -b + 2.0f * b * t : b - 2.0f * b * t, top ? deckHeight(z) : bottom,
                     z);
  };
  addSurface(mesh, identity, stations, 4, [&](float s, float t) { return deckPoint(s, t, true); },
             region(shipLayout::deck), false);
  addSurface(mesh, identity, stations, 4,
             [&](float s, float t) { return deckPoint(s, t, false); }, region(plainGrey),
             false);
  // Transom: the stern's flat end, facing -z.
  {
    const float b = breadth(-length);
    const float h = deckHeight(-length);
    addPolygon(mesh, glm::rotate(translation({0, 0, -length}), pi, glm::vec3(0, 1, 0)),
               {{-b * 0.9f, bottom}, {b * 0.9f, bottom}, {b, h}, {-b, h}}, region(plainGrey));
  }

  BoxUv block;
  for (int f = 0; f < 4; ++f) block.faces[f] = region(superstructure);
  block.faces[4] = block.faces[5] = region(plainGrey);
  addBox(mesh, identity, {-1.15f, 1.3f, 0.6f}, {1.15f, 3.2f, 4.4f}, block);
  addBox(mesh, identity, {-0.9f, 3.2f, 1.6f}, {0.9f, 4.2f, 4.0f}, block);
  addBox(mesh, identity, {-1.3f, 4.2f, 1.4f}, {1.3f, 4.35f, 4.2f}, uniformBoxUv(region(plainGrey)));
  addBox(mesh, identity, {-1.0f, 1.3f, -6.2f}, {1.0f, 2.6f, -2.2f}, block);
  addBox(mesh, identity, {-0.7f, 2.6f, -5.4f}, {0.7f, 3.3f, -3.4f}, block);
  // Funnel, raked aft, with its cap.
  const glm::mat4 rake(glm::vec4(0.8f, 0, 0, 0), glm::vec4(0, 1, -0.15f, 0),
                       glm::vec4(0, 0, 1.25f, 0), glm::vec4(0, 1.3f, -0.9f, 1));
  addLathe(mesh, rake,
           {{0.0f, 0.0f}, {1.0f, 0.0f, true}, {0.95f, 3.7f, true}, {0.8f, 3.8f}, {0.0f, 3.8f}},
           20, region(funnel));
  // Mast with a yard, and the flag at the gaff.
  addRod(mesh, translation({0, 4.2f, 3.0f}), 0.13f, 0.0f, 3.6f, 8, region(mast));
  addRod(mesh, glm::rotate(translation({-1.4f, 6.9f, 3.0f}), -pi / 2, glm::vec3(0, 0, 1)), 0.07f,
         0.0f, 2.8f, 6, region(mast));
  addSheet(mesh, glm::rotate(translation({0, 6.3f, 2.9f}), pi / 2, glm::vec3(0, 1, 0)),
           {{0.0f, 0.0f}, {1.2f, 0.0f}, {1.2f, 0.8f}, {0.0f, 0.8f}}, 0.04f, region(flag));

  // Three turrets with twin guns: two forward (the second raised), one aft.
  struct Turret {
    float z, base, facing;
  };
  const Turret turrets[] = {{7.4f, deckHeight(7.4f), 0.0f}, {5.4f, 2.0f, 0.0f},
                            {-8.0f, deckHeight(-8.0f), pi}};
  for (const Turret& placed : turrets) {
    const glm::mat4 frame =
        glm::rotate(translation({0, placed.base, placed.z}), placed.facing, glm::vec3(0, 1, 0));
    if (placed.base > deckHeight(placed.z) + 0.1f)
      addRod(mesh, translation({0, deckHeight(placed.z) - 0.1f, placed.z}), 0.85f, 0.0f,
             placed.base - deckHeight(placed.z) + 0.1f, 20, region(warshipLayout::turret));
    addLathe(mesh, frame,
             {{0.0f, 0.0f}, {1.05f, 0.0f, true}, {1.05f, 0.55f}, {0.85f, 0.85f, true},
              {0.0f, 0.88f}},
             20, region(warshipLayout::turret));
    for (float x : {-0.3f, 0.3f})
      addRod(mesh, glm::rotate(frame * translation({x, 0.45f, 0.6f}), pi / 2, glm::vec3(1, 0, 0)),
             0.1f, 0.0f, 3.0f, 8, region(gun));
  }
  // Grown about the bottom's middle and turned so that the scene's rotation lays the hull
  // nearly along the shelf (bow towards -x, a little towards the room): the shelf's front
  // edge is only 0.7 in front of the model's origin.
  transformMesh(mesh, glm::translate(glm::scale(translation({0, bottom, 0}), glm::vec3(1.25f)),
                                     {0, -bottom, 0}) *
                          glm::rotate(identity, -0.33f, glm::vec3(0, 1, 0)));
  return mesh;
}

ModelMesh buildSailingShip() {
  // A three-masted ship on a display cradle whose feet stand on y = 0.5 (the board under
  // the model's origin). Built with the bow towards +x, then stretched (longer more than
  // taller: the masts nearly reach the board above) and turned to face -x; the scene
  // shrinks it by 10.
  using namespace shipLayout;
  ModelMesh mesh;
  const float stern = -9.0f, bow = 9.0f;
  auto breadth = [=](float x) {
    const float u = (x - stern) / (bow - stern);  // 0 at the stern, 1 at the bow
    if (u > 0.55f) return 2.6f * std::sqrt(std::max(0.0f, 1.0f - std::pow((u - 0.55f) / 0.45f, 2.0f)));
    return 1.9f + 0.7f * std::sin(u / 0.55f * pi / 2);
  };
  auto keel = [=](float x) {
    const float rise = std::max(0.0f, (x - 5.0f) / 4.0f);
    return 2.0f + 2.2f * rise * rise + 0.4f * std::max(0.0f, (-6.5f - x) / 2.5f);
  };
  auto deckAt = [=](float x) {
    const float bowRise = std::max(0.0f, (x - 4.0f) / 5.0f);
    const float castle = 1.0f / (1.0f + std::exp(-(-4.8f - x) * 3.0f));  // raised stern
    return 5.2f + 0.8f * bowRise * bowRise + 1.3f * castle;
  };
  auto section = [=](float x, float theta) {  // theta -pi/2 (port deck edge) to pi/2
    const float c = std::pow(std::max(0.0f, std::cos(theta)), 0.6f);
    return glm::vec3(x, deckAt(x) - (deckAt(x) - keel(x)) * c, breadth(x) * std::sin(theta));
  };
  addSurface(
      mesh, identity, 36, 16,
      [=](float s, float t) { return section(stern + (bow - stern) * s, pi * (t - 0.5f)); },
      region(hull), false);
  addSurface(
      mesh, identity, 36, 4,
      [=](float s, float t) {
        const float x = stern + (bow - stern) * s;
        return glm::vec3(x, deckAt(x), breadth(x) * (1.0f - 2.0f * t));
      },
      region(shipLayout::deck), false);
  {
    std::vector<glm::vec2> transomOutline;
    for (int k = 0; k <= 12; ++k) {
      const glm::vec3 p = section(stern, pi * (static_cast<float>(k) / 12.0f - 0.5f));
      transomOutline.push_back({p.z, p.y});
    }
    addPolygon(mesh,
               glm::mat4(glm::vec4(0, 0, 1, 0), glm::vec4(0, 1, 0, 0), glm::vec4(-1, 0, 0, 0),
                         glm::vec4(stern, 0, 0, 1)),
               transomOutline, region(transom));
  }

  // Cradle: a plank with two notched supports that hold the keel.
  addBox(mesh, identity, {-6.5f, 0.5f, -1.1f}, {6.5f, 0.9f, 1.1f}, uniformBoxUv(region(cradle)));
  for (float x : {-4.0f, 3.5f}) {
    const float top = keel(x) + 0.55f;
    addPrism(mesh, glm::rotate(translation({x, 0, 0}), pi / 2, glm::vec3(0, 1, 0)),
             {{-1.3f, 0.9f}, {1.3f, 0.9f}, {1.3f, top}, {0.7f, top}, {0.0f, keel(x) - 0.05f},
              {-0.7f, top}, {-1.3f, top}},
             -0.25f, 0.25f, region(cradle), region(cradle));
  }

  // Masts, yards and sails; square sails billow towards the bow.
  struct Mast {
    float x, top;
    float yards[2];
    float widths[2];
  };
  const Mast masts[] = {{4.6f, 16.4f, {8.6f, 13.0f}, {2.9f, 2.2f}},
                        {0.0f, 18.4f, {9.2f, 14.2f}, {3.3f, 2.5f}},
                        {-5.2f, 14.6f, {0.0f, 0.0f}, {0.0f, 0.0f}}};
  for (const Mast& mast : masts) {
    addLathe(mesh, translation({mast.x, deckAt(mast.x) - 0.3f, 0}),
             {{0.0f, 0.0f}, {0.24f, 0.0f, true}, {0.12f, mast.top - deckAt(mast.x) + 0.3f, true},
              {0.0f, mast.top - deckAt(mast.x) + 0.35f}},
             10, region(spar));
    for (int y = 0; y < 2 && mast.widths[y] > 0.0f; ++y) {
      const float w = mast.widths[y];
      addRod(mesh, glm::rotate(translation({mast.x + 0.2f, mast.yards[y], -w - 0.2f}), pi / 2,
                               glm::vec3(1, 0, 0)),
             0.09f, 0.0f, 2.0f * w + 0.4f, 6, region(spar));
      const float top = mast.yards[y] - 0.1f;
      const float low = y == 0 ? deckAt(mast.x) + 1.1f : mast.yards[0] + 0.25f;
      addCurvedSheet(
          mesh, identity, 8, 6,
          [=](float s, float t) {
            const float halfWidth = w * (1.0f + 0.12f * (1.0f - t));
            const float z = halfWidth * (1.0f - 2.0f * s);  // front faces the bow
            const float belly = 0.9f * std::sin(pi * t) * (1.0f - 0.6f * (2 * s - 1) * (2 * s - 1));
            return glm::vec3(mast.x + 0.35f + belly, low + (top - low) * t, z);
          },
          {1, 0, 0}, 0.06f, region(sail));
    }
  }
  // Spanker on the mizzen, jib from the bowsprit to the foremast.
  addSheet(mesh, translation({0, 0, 0}),
           {{-9.4f, deckAt(-5.2f) + 1.2f}, {-5.45f, deckAt(-5.2f) + 1.2f}, {-5.45f, 13.6f},
            {-8.6f, 11.6f}},
           0.06f, region(sail));
  const glm::vec3 bowspritRoot(8.0f, deckAt(8.0f) + 0.1f, 0.0f), bowspritTip(13.0f, 8.2f, 0.0f);
  addRod(mesh, frameBetween(bowspritRoot, bowspritTip), 0.14f, 0.0f,
         glm::length(bowspritTip - bowspritRoot), 8, region(spar));
  addSheet(mesh, identity, {{8.6f, 7.6f}, {12.6f, 8.1f}, {4.9f, 15.0f}}, 0.06f, region(sail));
  addSheet(mesh, identity, {{0.0f, 18.1f}, {-1.8f, 18.3f}, {-1.9f, 17.5f}, {-0.2f, 17.2f}},
           0.05f, region(flag));

  transformMesh(mesh, glm::rotate(identity, pi, glm::vec3(0, 1, 0)) *
                          glm::translate(glm::scale(translation({0, 0.5f, 0}), {1.35f, 1.12f, 1.2f}),
                                         {0, -0.5f, 0}));
  return mesh;
}

ModelMesh buildSnowGlobeBase() {
  // A turned blackwood base, foot at y = -0.1 (the top board under the model's origin),
  // with a brass rim, a snowy mound, a little pine and a cottage where the snow falls;
  // the scene doubles it.
  using namespace snowGlobeLayout;
  ModelMesh mesh;
  addLathe(mesh, identity,
           {{0.0f, -0.1f}, {0.6f, -0.1f, true}, {0.63f, -0.085f}, {0.64f, -0.06f},
            {0.62f, -0.04f, true}, {0.57f, -0.02f}, {0.56f, 0.01f, true}, {0.585f, 0.03f},
            {0.58f, 0.05f, true}, {0.53f, 0.08f}, {0.5f, 0.15f}, {0.48f, 0.2f, true},
            {0.49f, 0.21f}, {0.49f, 0.24f, true}, {0.0f, 0.24f}},
           40, region(wood));
  addLathe(mesh, identity,
           {{0.47f, 0.235f}, {0.5f, 0.24f, true}, {0.505f, 0.27f}, {0.5f, 0.29f, true},
            {0.47f, 0.29f, true}, {0.46f, 0.26f}},
           40, region(brass));
  addLathe(mesh, identity,
           {{0.465f, 0.25f}, {0.42f, 0.29f}, {0.3f, 0.325f}, {0.15f, 0.34f}, {0.0f, 0.345f}}, 32,
           region(snow));
  const glm::mat4 tree = translation({-0.12f, 0.0f, 0.06f});
  addRod(mesh, tree, 0.025f, 0.3f, 0.42f, 8, region(trunk));
  const float tiers[][3] = {{0.17f, 0.38f, 0.56f}, {0.13f, 0.5f, 0.66f}, {0.09f, 0.6f, 0.76f}};
  for (const auto& tier : tiers)
    addLathe(mesh, tree, {{0.0f, tier[1]}, {tier[0], tier[1], true}, {0.0f, tier[2]}}, 14,
             region(pine));
  const glm::mat4 cottage =
      glm::rotate(translation({0.18f, 0.29f, -0.1f}), 0.5f, glm::vec3(0, 1, 0));
  addBox(mesh, cottage, {-0.075f, 0.0f, -0.06f}, {0.075f, 0.12f, 0.06f},
         uniformBoxUv(region(houseWall)));
  addPrism(mesh, cottage, {{-0.095f, 0.12f}, {0.095f, 0.12f}, {0.0f, 0.21f}}, -0.075f, 0.075f,
           region(roof), region(roof));
  return mesh;
}
