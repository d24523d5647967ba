// Geometry the tests work out on the CPU, to know where the GPU must draw what.
#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

// Distance along `direction` from `origin` to the nearest triangle of `triangles` (three
// points each), or infinity.
inline float rayDistance(const std::vector<glm::vec3>& triangles, glm::vec3 origin, glm::vec3 direction) {
  float nearest = INFINITY;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const glm::vec3 e1 = triangles[i + 1] - triangles[i], e2 = triangles[i + 2] - triangles[i];
    const glm::vec3 p = glm::cross(direction, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) continue;
    const glm::vec3 s = origin - triangles[i];
    const float u = glm::dot(s, p) / det;
    if (u < 0.0f || u > 1.0f) continue;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(direction, q) / det;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float t = glm::dot(e2, q) / det;
    if (t >= 0.0f) nearest = std::min(nearest, t);
  }
  return nearest;
}

