// The snow globe icon: a shaded glass sphere with a snow mound and flakes inside, on a
// wooden base. Drawn in a unit square scaled to the icon's size, so any size looks alike.
#include "snow_globe_icon.h"

#include <algorithm>
#include <cmath>

namespace {

using glm::vec3;

}  // namespace

Image paintSnowGlobeIcon(int size) {
  const float unit = static_cast<float>(size);
  Image image = makeImage(size, size, vec3(0.0f));
  // Night sky, lighter towards the bottom, as the room's walls are behind the globe.
  paintRect(image, 0, 0, size, size, [unit](float, float y, vec3) {
    return glm::mix(vec3(0.02f, 0.04f, 0.12f), vec3(0.10f, 0.14f, 0.30f), y / unit);
  });

  // The glass: a sphere lit from the upper left, its inside the blue of a winter evening,
  // with a rim where the glass is seen edge on.
  const float cx = 0.5f * unit, cy = 0.43f * unit, r = 0.36f * unit;
  const vec3 light = glm::normalize(vec3(-0.5f, -0.6f, 0.65f));
  paintRect(image, static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1,
            static_cast<int>(cx + r) + 2, static_cast<int>(cy + r) + 2,
            [&](float x, float y, vec3 old) {
              const float dx = (x - cx) / r, dy = (y - cy) / r;
              const float d2 = dx * dx + dy * dy;
              const float coverage = std::clamp((1.0f - std::sqrt(d2)) * r + 0.5f, 0.0f, 1.0f);
              if (coverage <= 0.0f) return old;
              const vec3 normal(dx, dy, std::sqrt(std::max(0.0f, 1.0f - d2)));
              const float diffuse = std::max(0.0f, glm::dot(normal, light));
              const float rim = std::pow(1.0f - normal.z, 3.0f);
              vec3 glass = glm::mix(vec3(0.16f, 0.30f, 0.55f), vec3(0.45f, 0.62f, 0.85f), diffuse);
              glass += vec3(0.55f, 0.65f, 0.80f) * rim;
              // The snow mound: the lower part of the sphere below a gentle curve.
              const float ground = 0.45f + 0.08f * std::cos(dx * 2.2f);
              if (dy > ground) {
                glass = glm::mix(vec3(0.78f, 0.82f, 0.90f), vec3(0.97f, 0.98f, 1.0f), diffuse);
              }
              return glm::mix(old, glass, coverage);
            });

  // Falling flakes inside the glass, kept off its rim.
  Random random{0x5eed1c0du};
  for (int i = 0; i < 70; ++i) {
    const float angle = nextRange(random, 0.0f, 6.2831853f);
    const float distance = r * 0.85f * std::sqrt(nextUniform(random));
    const float fx = cx + distance * std::cos(angle), fy = cy + distance * std::sin(angle);
    if (fy > cy + 0.45f * r) continue;  // under the snow mound
    const float flake = unit * nextRange(random, 0.008f, 0.018f);
    fillEllipse(image, fx, fy, flake, flake, vec3(1.0f), nextRange(random, 0.7f, 1.0f));
  }

  // The glass's highlight, upper left.
  fillEllipse(image, cx - 0.42f * r, cy - 0.48f * r, 0.20f * r, 0.12f * r, vec3(1.0f), 0.55f);

  // The base: black wood, a wider foot under a band where it meets the glass.
  const vec3 wood(0.06f, 0.045f, 0.035f), edge(0.20f, 0.15f, 0.11f);
  fillRect(image, 0.25f * unit, 0.74f * unit, 0.75f * unit, 0.80f * unit, wood);
  fillRect(image, 0.20f * unit, 0.80f * unit, 0.80f * unit, 0.90f * unit, wood);
  fillRect(image, 0.20f * unit, 0.80f * unit, 0.80f * unit, 0.81f * unit, edge);
  fillRect(image, 0.25f * unit, 0.74f * unit, 0.75f * unit, 0.75f * unit, edge);
  return image;
}
