// Painters of the room's textures: wood, plaster, floor boards, cardboard, book spines,
// painted toys and the head, each filling the regions its model maps.
#include "room_textures.h"

#include <algorithm>
#include <cmath>

#include "texture_layout.h"

namespace {

using glm::vec3;
constexpr float pi = 3.14159265358979f;
// woodGrain divides this by up to 256 in integers to get its noise periods. It has to be a
// multiple of 256 for the grain to tile, and below 256 a period would become 0.
constexpr int size = textureSize;

// Paints a layout rectangle; the painter gets (s, t) in [0, 1] with t upwards (the model's
// texture v), the pixel position and the old colour.
void paintRegion(Image& image, const PixelRect& rect,
                 const std::function<vec3(float s, float t, float x, float y, vec3 old)>& paint) {
  // The bounds are cut to whole pixels, while s and t below are computed from the unrounded
  // rectangle. Samples lie at pixel centres, so in a region 100 pixels wide s runs from 0.005 to
  // 0.995.
  paintRect(image, static_cast<int>(rect.x0), static_cast<int>(rect.y0),
            static_cast<int>(rect.x1), static_cast<int>(rect.y1),
            [&](float x, float y, vec3 old) {
              const float s = (x - rect.x0) / (rect.x1 - rect.x0);
              // Image rows count downwards and t upwards, so the top row of the region has t close
              // to 1.
              const float t = 1.0f - (y - rect.y0) / (rect.y1 - rect.y0);
              return paint(s, t, x, y, old);
            });
}

// A colour with gentle mottling, for painted or lacquered surfaces.
vec3 mottled(vec3 colour, float x, float y, std::uint32_t seed, float amount) {
  // The noise repeats after 16 cells of 32 pixels, that is 512 pixels. n lies in [0, 1], so the
  // factor stays within 1 - amount and 1 + amount: 0.95 to 1.05 for 0.05.
  const float n = fractalNoise(x / 32.0f, y / 32.0f, 16, 16, 4, seed);
  return colour * (1.0f + amount * (n - 0.5f) * 2.0f);
}

// A soft window: about 1 between `low` and `high`, 0 outside, and 0.5 on each limit when the band
// is wider than its softness. Callers compare it with 0.5 to get a hard-edged mask, or use it as a
// blend weight. `softness` must be above 0, since smoothstep needs two different edges.
float band(float value, float low, float high, float softness = 0.004f) {
  return glm::smoothstep(low - softness, low + softness, value) *
         (1.0f - glm::smoothstep(high - softness, high + softness, value));
}

// Wood grain running along x, repeating across the image both ways: thin dark latewood
// lines that wander slowly along the grain, fine streaks and pores, and a broad variation
// of tone. `rings` is the number of growth lines across the image.
vec3 woodGrain(float x, float y, vec3 light, vec3 dark, float rings, std::uint32_t seed) {
  // The warp is stretched four times further along x than along y, so the lines drift slowly along
  // the grain. Times 2.5 below, it moves a line by at most 1.25 ring spacings.
  const float warp = fractalNoise(x / 256.0f, y / 64.0f, size / 256, size / 64, 3, seed) - 0.5f;
  // `rings` should be a whole number: one image height then advances `ring` by a whole count and
  // the fraction below matches at the border.
  const float ring = y / static_cast<float>(size) * rings + warp * 2.5f;
  const float f = ring - std::floor(ring);
  // Darkens gradually from 0.6 to 0.9 of a ring and falls back to 0 at 1.0, so there is no jump
  // where the fraction wraps to 0.
  const float latewood = glm::smoothstep(0.6f, 0.9f, f) * (1.0f - glm::smoothstep(0.9f, 1.0f, f));
  const float streaks = fractalNoise(x / 64.0f, y / 2.0f, size / 64, size / 2, 2, seed + 7u);
  const float broad = fractalNoise(x / 128.0f, y / 128.0f, size / 128, size / 128, 2, seed + 13u);
  // The sum ranges from -0.175 to 0.975, which is why it is clamped before the mix. A latewood
  // line with both noises at 0.5 gives 0.5 + 0.15 + 0 = 0.65.
  const float tone = 0.5f * latewood + 0.3f * streaks + 0.35f * (broad - 0.5f);
  return glm::mix(light, dark, std::clamp(tone, 0.0f, 1.0f));
}

// A disc with rings (roundels, cockades), blended in.
void roundel(Image& image, float cx, float cy, float r, const std::vector<vec3>& colours) {
  // Discs are painted from the largest to the smallest, each covering the middle of the one
  // before. Three colours with r = 24 get radii 24, 16 and 8, so the list runs from the outside
  // in.
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const float k = 1.0f - static_cast<float>(i) / static_cast<float>(colours.size());
    fillEllipse(image, cx, cy, r * k, r * k, colours[i]);
  }
}

// The mottling uses pixel positions instead of (s, t), so its grain has the same size in the image
// whatever the size of the region.
void fillLayout(Image& image, const PixelRect& rect, vec3 colour, std::uint32_t seed,
                float mottle) {
  paintRegion(image, rect, [&](float, float, float x, float y, vec3) {
    return mottled(colour, x, y, seed, mottle);
  });
}

}  // namespace

// The grain fills the whole image and 14 is a whole number of rings, so the result can repeat in
// both directions, as the shelf's tiled texture coordinates need.
Image paintShelfWood() {
  Image image = makeImage(size, size, vec3(0.0f));
  paintRect(image, 0, 0, size, size, [](float x, float y, vec3) {
    return woodGrain(x, y, {0.74f, 0.52f, 0.31f}, {0.46f, 0.27f, 0.13f}, 14.0f, 11u);
  });
  return image;
}

Image paintBlackwood() {
  using namespace snowGlobeLayout;
  // Starts black; pixels that no region below covers stay black.
  Image image = makeImage(size, size, vec3(0.0f));
  paintRegion(image, wood, [](float, float, float x, float y, vec3) {
    // x and y are swapped, which turns the grain to run up the region instead of across it.
    return woodGrain(y, x, {0.3f, 0.17f, 0.1f}, {0.07f, 0.04f, 0.03f}, 14.0f, 23u);
  });
  paintRegion(image, brass, [](float, float t, float x, float y, vec3) {
    // t * 9 covers about one and a half waves, giving light and dark bands up the brass with
    // factors between 0.45 and 1.15.
    const float shine = 0.8f + 0.35f * std::sin(t * 9.0f);
    return mottled(vec3(0.78f, 0.6f, 0.26f) * shine, x, y, 5u, 0.05f);
  });
  paintRegion(image, snow, [](float, float, float x, float y, vec3) {
    // Only noise peaks above 0.93 count. A lattice cell is about 1.4 pixels wide here, so they
    // come out as tiny specks.
    const float sparkle = latticeNoise(x * 0.7f, y * 0.7f, 512, 512, 3u) > 0.93f ? 0.08f : 0.0f;
    // The blue channel can reach 0.97 x 1.04 + 0.08, about 1.09; toBytes clamps it when the image
    // is written.
    return mottled(vec3(0.9f, 0.93f, 0.97f), x, y, 9u, 0.04f) + vec3(sparkle);
  });
  paintRegion(image, pine, [](float s, float t, float x, float y, vec3) {
    // Noise cells are 4 pixels wide and 8 high, which draws the needles out vertically.
    const float needles = fractalNoise(x / 4.0f, y / 8.0f, 128, 64, 3, 13u);
    vec3 green = glm::mix(vec3(0.06f, 0.22f, 0.1f), vec3(0.16f, 0.42f, 0.2f), needles);
    // Snow caught on the tiers' lower edges and a few flakes.
    const float edge = glm::smoothstep(0.58f, 0.66f, t) * (1.0f - glm::smoothstep(0.7f, 0.78f, t));
    const float flakes = latticeNoise(x * 0.5f + s, y * 0.5f, 256, 256, 19u) > 0.86f ? 1.0f : 0.0f;
    // The stronger of the two snow weights wins, so a flake on a snowy edge doesn't add up to more
    // than full cover.
    return glm::mix(green, vec3(0.92f, 0.95f, 1.0f), std::max(edge * 0.8f, flakes * 0.7f));
  });
  paintRegion(image, houseWall, [](float s, float t, float x, float y, vec3) {
    vec3 wall = mottled(vec3(0.62f, 0.16f, 0.12f), x, y, 29u, 0.1f);
    // The product of both bands passes 0.5 only inside the rectangle, so the window gets a hard
    // outline although the bands are soft.
    if (band(s, 0.38f, 0.62f, 0.02f) * band(t, 0.4f, 0.7f, 0.02f) > 0.5f)
      wall = vec3(1.0f, 0.82f, 0.4f);  // a lit window
    return wall;
  });
  fillLayout(image, roof, vec3(0.93f, 0.95f, 0.98f), 31u, 0.05f);
  fillLayout(image, trunk, vec3(0.3f, 0.18f, 0.1f), 37u, 0.15f);
  return image;
}

Image paintWalls() {
  // Warm plaster: soft clouds of tone and a fine grain, nothing directional, because the
  // walls stretch the texture differently along and across.
  Image image = makeImage(size, size, vec3(0.0f));
  paintRect(image, 0, 0, size, size, [](float x, float y, vec3) {
    // Four cells of 128 pixels and, below, 128 cells of 4 pixels both span 512 pixels, so clouds
    // and grain repeat together.
    const float clouds = fractalNoise(x / 128.0f, y / 128.0f, 4, 4, 4, 41u);
    const float grain = fractalNoise(x / 4.0f, y / 4.0f, 128, 128, 2, 43u);
    const vec3 base(0.84f, 0.76f, 0.64f);
    // The factor ranges from 0.905 to 1.075, so the brightest channel reaches about 0.9 and
    // nothing is clipped.
    return base * (0.93f + 0.12f * clouds + 0.05f * (grain - 0.5f));
  });
  return image;
}

Image paintFloor() {
  // Eight rows of boards along u, joints staggered, each board its own tone.
  Image image = makeImage(size, size, vec3(0.0f));
  constexpr int rows = 8;
  const float rowHeight = static_cast<float>(size) / rows;
  paintRect(image, 0, 0, size, size, [&](float x, float y, vec3) {
    const int row = static_cast<int>(y / rowHeight);
    // A new generator is seeded from the row for each pixel, so all pixels of a row agree on the
    // same offset. One generator shared by the pixels would scatter the joints.
    Random random{static_cast<std::uint64_t>(row) * 7919u + 3u};
    const float offset = nextRange(random, 0.0f, static_cast<float>(size));
    const float boardLength = static_cast<float>(size) / 2.0f;
    const float along = std::fmod(x + offset, boardLength);
    // x + offset stays below twice the image size and a board is half that size long, so `board`
    // runs from 0 to 3.
    const int board = static_cast<int>((x + offset) / boardLength);
    // With board below 31, row * 31 + board differs for each board of the pattern: row 2, board 1
    // gives 63. Pixels of one board thus share a tone and neighbours draw their own.
    Random tone{static_cast<std::uint64_t>(row * 31 + board) + 101u};
    const float shade = nextRange(tone, 0.82f, 1.12f);
    // The grain moves along with the row's offset, and 40 pixels per row shift it sideways, so
    // that adjacent rows don't continue each other's lines.
    vec3 colour = woodGrain(x + offset, y * 1.7f + static_cast<float>(row) * 40.0f,
                            {0.66f, 0.45f, 0.27f}, {0.42f, 0.25f, 0.13f}, 30.0f, 53u) *
                  shade;
    const float inRow = std::fmod(y, rowHeight);
    // Distance to the nearer long edge of the row; `joint` does the same for the ends of the
    // board.
    const float seam = std::min(inRow, rowHeight - inRow);
    const float joint = std::min(along, boardLength - along);
    // With rows of whole pixels, centres lie 0.5, 1.5 and so on from an edge, so only the first
    // pixel on either side passes the seam test and the dark line is two pixels wide.
    if (seam < 1.5f || joint < 1.2f) colour *= 0.45f;
    return colour;
  });
  return image;
}

Image paintCardboardTexture() {
  using namespace cardboardLayout;
  Image image = makeImage(size, size, vec3(0.0f));
  const vec3 kraft(0.63f, 0.46f, 0.29f), ink(0.22f, 0.15f, 0.1f);
  paintRect(image, 0, 0, size, size, [&](float x, float y, vec3) {
    // Cells 3 pixels wide and 12 high give fibres that run vertically in the image.
    const float fibres = fractalNoise(x / 3.0f, y / 12.0f, 171, 43, 3, 61u);
    const float blotches = fractalNoise(x / 64.0f, y / 64.0f, 8, 8, 3, 67u);
    // A wave of 9 pixels between 0 and 1; at its crest it takes 0.03 off the brightness, a faint
    // hint of the corrugation.
    const float flutes = 0.5f + 0.5f * std::sin(x * 2.0f * pi / 9.0f);
    return kraft * (0.9f + 0.12f * fibres + 0.1f * blotches - 0.03f * flutes);
  });
  // Darker worn edges on every face.
  for (const PixelRect& rect : {longSide, endSide, top, bottom}) {
    paintRegion(image, rect, [&](float s, float t, float, float, vec3 old) {
      const float edge = std::min(std::min(s, 1.0f - s), std::min(t, 1.0f - t));
      // This darkens the kraft already painted, so it has to come after the base coat and before
      // the print. The factor is 0.8 on the edge, 0.9 at a distance of 0.03 and 1 from 0.06
      // inwards. The distance is a fraction of each side, so long sides get a wider border in
      // pixels.
      return old * (0.8f + 0.2f * glm::smoothstep(0.0f, 0.06f, edge));
    });
  }
  // Long side: "this way up" arrows (heads pointing up, away from their stems) and a paper
  // label with lines of print.
  for (float cx : {60.0f, 104.0f}) {
    // Positions here are image pixels, with y downwards. The stem starts at 62, exactly where the
    // head ends.
    fillRect(image, cx - 5, 62, cx + 5, 110, ink, 0.85f);
    for (int k = 0; k < 16; ++k) {
      const float w = static_cast<float>(k + 1);  // the head widens from its tip downwards
      // Sixteen rows one pixel high: k = 0 is 2 pixels wide at y = 46, k = 15 is 32 wide at y =
      // 61.
      fillRect(image, cx - w, 46.0f + static_cast<float>(k), cx + w, 47.0f + static_cast<float>(k), ink, 0.85f);
    }
  }
  fillRect(image, 170, 120, 290, 200, {0.93f, 0.91f, 0.86f});
  for (int line = 0; line < 5; ++line) {
    // Seeding by line number gives each line its own fixed length. The longest ends at 180 + 100 =
    // 280, inside the label's right edge at 290.
    Random random{static_cast<std::uint64_t>(line) + 71u};
    fillRect(image, 180, 132.0f + 13.0f * static_cast<float>(line),
             180.0f + nextRange(random, 50.0f, 100.0f), 138.0f + 13.0f * static_cast<float>(line),
             {0.2f, 0.2f, 0.25f}, 0.8f);
  }
  // End sides: a hand hole.
  fillEllipse(image, 416, 60, 30, 11, {0.08f, 0.05f, 0.03f});
  // Top: the flaps meet along the middle under a strip of brown tape.
  paintRegion(image, top, [&](float, float t, float x, float y, vec3 old) {
    // The slit has to be tested before the tape, whose wider range includes it.
    if (std::abs(t - 0.5f) < 0.004f) return old * 0.35f;
    if (std::abs(t - 0.5f) < 0.1f) {
      const float gloss = fractalNoise(x / 16.0f, y / 16.0f, 32, 32, 2, 73u);
      // A quarter of the old colour stays, so the cardboard shows faintly through the tape.
      return glm::mix(old, vec3(0.72f, 0.5f, 0.26f) * (0.95f + 0.15f * gloss), 0.75f);
    }
    return old;
  });
  return image;
}

Image paintBooksTexture() {
  using namespace booksLayout;
  Image image = makeImage(size, size, vec3(0.0f));
  // Indexed by book number. buildBooks uses indices 0 to 8 for the upright books and 9 for the
  // leaning one; an entry missing from the list would be black.
  static const vec3 colours[bookCount] = {
      {0.45f, 0.08f, 0.08f}, {0.1f, 0.16f, 0.36f}, {0.12f, 0.3f, 0.16f}, {0.72f, 0.52f, 0.12f},
      {0.08f, 0.34f, 0.36f}, {0.38f, 0.22f, 0.12f}, {0.12f, 0.11f, 0.11f}, {0.5f, 0.12f, 0.2f},
      {0.32f, 0.16f, 0.36f}, {0.32f, 0.4f, 0.5f}};
  const vec3 gold(0.85f, 0.68f, 0.3f);
  for (int i = 0; i < bookCount; ++i) {
    const float x0 = spineWidth * static_cast<float>(i), x1 = x0 + spineWidth;
    const vec3 colour = colours[i];
    // The whole column is painted, not just the spine: buildBooks takes the cover cloth from the
    // part below spineBottom, so spine and covers match in colour.
    paintRect(image, static_cast<int>(x0), 0, static_cast<int>(x1), size,
              [&](float x, float y, vec3) {
                const float weave = 0.5f + 0.25f * (std::sin(x * 2.2f) + std::sin(y * 2.2f));
                const float wear = fractalNoise(x / 16.0f, y / 16.0f, 32, 32, 3,
                                                static_cast<std::uint32_t>(i) + 80u);
                const float across = (x - x0) / spineWidth;
                // The factor is 0.75 at both sides of the column and 1.05 in the middle, which
                // makes a flat face look rounded.
                const float round = 0.75f + 0.3f * std::sin(across * pi);  // rounded spine
                return colour * (0.85f + 0.1f * weave + 0.2f * wear) * round;
              });
    // One generator per book, drawn in a fixed order: title height, number of marks, then the
    // width of each mark. An additional draw in between would change everything after it for that
    // book.
    Random random{static_cast<std::uint64_t>(i) + 90u};
    // Gold rules near the head and the tail of the spine, a title label and title marks.
    for (float y : {24.0f, 32.0f, 412.0f, 420.0f}) fillRect(image, x0 + 3, y, x1 - 3, y + 3, gold, 0.9f);
    // Books 1, 4 and 7 of the ten get a label. It is filled before the title marks, which would
    // otherwise be covered.
    const bool label = i % 3 == 1;
    const float titleTop = nextRange(random, 60.0f, 90.0f);
    if (label) fillRect(image, x0 + 5, titleTop - 8, x1 - 5, titleTop + 130, {0.12f, 0.07f, 0.05f}, 0.85f);
    // nextUniform stays below 1, so this gives 5 to 10 marks. Ten marks end at 9 x 11 + 7 = 106
    // below titleTop, inside the label's 130.
    const int letters = 5 + static_cast<int>(nextUniform(random) * 6.0f);
    for (int k = 0; k < letters; ++k) {
      const float y = titleTop + static_cast<float>(k) * 11.0f;
      const float w = nextRange(random, 5.0f, 9.0f);
      // w is half the width, so the marks are 10 to 18 pixels wide and centred on the spine.
      fillRect(image, x0 + spineWidth / 2 - w, y, x0 + spineWidth / 2 + w, y + 7.0f, gold, 0.9f);
    }
    for (int k = 0; k < 3; ++k) {
      const float y = 350.0f + static_cast<float>(k) * 10.0f;
      fillRect(image, x0 + 12, y, x1 - 12, y + 6.0f, gold, 0.75f);
    }
  }
  paintRegion(image, pages, [](float s, float, float x, float y, vec3) {
    // 420 radians make about 67 leaves across the width. The noise shifts the phase by up to 6
    // radians, almost one leaf, so the lines waver.
    const float leaves = 0.5f + 0.5f * std::sin(s * 420.0f + fractalNoise(x / 8.0f, y / 64.0f, 64, 8, 2, 97u) * 6.0f);
    return vec3(0.93f, 0.89f, 0.78f) * (0.9f + 0.1f * leaves);
  });
  return image;
}

Image paintAirplaneTexture() {
  using namespace airplaneLayout;
  Image image = makeImage(size, size, vec3(0.0f));
  const vec3 yellow(0.95f, 0.74f, 0.16f), red(0.78f, 0.1f, 0.08f), blue(0.1f, 0.2f, 0.5f),
      white(0.95f, 0.95f, 0.92f);
  paintRegion(image, fuselage, [&](float s, float t, float x, float y, vec3) {
    vec3 c = mottled(yellow, x, y, 101u, 0.05f);
    // Replaces the yellow outright, so the cowling has to come before the lines and soot that are
    // laid over it.
    if (t > 0.8f) c = mottled(red, x, y, 103u, 0.05f);                   // cowling
    for (float side : {0.25f, 0.75f})                                       // cheat lines
      c = glm::mix(c, red, band(s, side - 0.03f, side + 0.03f) * band(t, 0.1f, 0.8f));
    // Panel lines multiply the colour, at most by 0.75, so they darken whatever paint lies
    // underneath.
    for (float line : {0.35f, 0.55f, 0.72f}) c *= 1.0f - 0.25f * band(t, line - 0.003f, line + 0.003f);
    if (t > 0.74f && t < 0.8f && (s < 0.15f || s > 0.85f)) c *= 0.6f;      // exhaust soot
    return c;
  });
  // Placed in image pixels for a region 256 pixels wide and high at the top left corner: s = 0.25
  // at t = 0.3 is (64, 179.2). Unlike paintRegion this doesn't read the layout, so a moved
  // fuselage region needs new numbers here.
  for (float s : {0.25f, 0.75f}) roundel(image, s * 256.0f, 256.0f * (1.0f - 0.3f), 22.0f, {blue, white, red});
  paintRegion(image, wing, [&](float s, float t, float x, float y, vec3) {
    vec3 c = mottled(yellow, x, y, 107u, 0.05f);
    if (t < 0.1f || t > 0.9f) c = mottled(red, x, y, 109u, 0.05f);  // wing tips
    // Ten ribs, from 0.15 in steps of 0.08 up to about 0.87. They come after the tips, so a rib
    // would show on either colour.
    for (float rib = 0.15f; rib < 0.9f; rib += 0.08f) c *= 1.0f - 0.15f * band(t, rib, rib + 0.004f);
    // Both ends of s are shaded, because the airfoil loop starts and ends at the leading edge.
    if (s < 0.03f || s > 0.97f) c *= 0.85f;                          // leading edge
    return c;
  });
  // Roundels on the top of each wing (the upper half of the airfoil loop).
  for (float t : {0.25f, 0.75f})
    roundel(image, 256.0f + 0.78f * 256.0f, 256.0f * (1.0f - t), 24.0f, {blue, white, red});
  paintRegion(image, fin, [&](float, float t, float x, float y, vec3) {
    vec3 c = mottled(red, x, y, 113u, 0.05f);
    return glm::mix(c, white, band(t, 0.45f, 0.6f, 0.01f));
  });
  paintRegion(image, tailplane, [&](float, float t, float x, float y, vec3) {
    return (t < 0.15f || t > 0.85f) ? mottled(red, x, y, 127u, 0.05f) : mottled(yellow, x, y, 127u, 0.05f);
  });
  paintRegion(image, canopy, [&](float s, float t, float x, float y, vec3) {
    // Adding 0.1 * t slants the reflection: it lies at s = 0.55 to 0.65 at the bottom and 0.45 to
    // 0.55 at the top.
    vec3 glass = glm::mix(vec3(0.15f, 0.22f, 0.3f), vec3(0.55f, 0.68f, 0.8f),
                          band(s + 0.1f * t, 0.55f, 0.65f, 0.05f));
    // fmod repeats one narrow bar four times across s; max joins these bars with the crosswise one
    // without doubling the weight where they cross.
    const float frame = std::max(band(std::fmod(s * 4.0f, 1.0f), 0.0f, 0.06f), band(t, 0.55f, 0.62f));
    return glm::mix(mottled(glass, x, y, 131u, 0.05f), red * 0.8f, frame);
  });
  paintRegion(image, propeller, [&](float, float t, float x, float y, vec3) {
    // Swapped coordinates run the grain along t, towards the yellow tip; the factors 2 and 4
    // compress it to suit a small part.
    vec3 c = woodGrain(y * 2.0f, x * 4.0f, {0.55f, 0.33f, 0.16f}, {0.32f, 0.17f, 0.08f}, 6.0f, 137u);
    return t > 0.85f ? yellow : c;
  });
  fillLayout(image, spinner, red, 139u, 0.08f);
  paintRegion(image, standBlack, [](float, float t, float x, float y, vec3) {
    // With a softness of 0.2 the two ramps overlap, so the sheen never reaches full strength: at t
    // = 0.5 it is about 0.84 x 0.84 = 0.71.
    return mottled(vec3(0.06f, 0.06f, 0.07f) + vec3(0.08f) * band(t, 0.4f, 0.6f, 0.2f), x, y, 149u, 0.2f);
  });
  paintRegion(image, standBrass, [](float s, float, float x, float y, vec3) {
    // Brightness runs from 0.75 at the sides to 1.15 in the middle, like light on a rounded bar.
    return mottled(vec3(0.8f, 0.62f, 0.28f) * (0.75f + 0.4f * std::sin(s * pi)), x, y, 151u, 0.05f);
  });
  return image;
}

Image paintToyCarTexture() {
  using namespace toyCarLayout;
  Image image = makeImage(size, size, vec3(0.0f));
  const vec3 red(0.8f, 0.09f, 0.07f), cream(0.96f, 0.9f, 0.74f), glass(0.12f, 0.16f, 0.22f);
  // Side of the body (its outline's bounding box: x -8.2..7.6 model units).
  paintRegion(image, bodySide, [&](float s, float t, float x, float y, vec3) {
    vec3 c = mottled(red, x, y, 201u, 0.04f) * (0.85f + 0.25f * t);
    // The stripe goes on before the door gaps so that they cut through it as well.
    c = glm::mix(c, cream, band(t, 0.42f, 0.52f));                       // side stripe
    const float door = std::max(band(s, 0.38f, 0.385f), band(s, 0.6f, 0.605f));
    // Multiplying by the t band ends the gaps at 0.1 and 0.97, short of the lower and upper edges.
    // A full gap leaves 0.4 of the colour.
    c *= 1.0f - 0.6f * door * band(t, 0.1f, 0.97f);                     // door gaps
    if (band(s, 0.55f, 0.58f) * band(t, 0.7f, 0.78f) > 0.5f) c = vec3(0.85f);  // handle
    return c;
  });
  // Pixel coordinates again, about (250.9, 69.1), for a region 512 wide and 96 high at the top
  // left. This and the bar on it must follow the body paint, which would cover them.
  fillEllipse(image, 0.49f * 512.0f, 96.0f * 0.72f, 15, 15, cream);    // racing number disc
  fillRect(image, 0.49f * 512.0f - 2, 96.0f * 0.72f - 9, 0.49f * 512.0f + 3, 96.0f * 0.72f + 9, {0.1f, 0.1f, 0.1f});
  paintRegion(image, bodyStrip, [&](float, float t, float x, float y, vec3) {
    return mottled(red, x, y, 203u, 0.04f) * (0.9f + 0.2f * t);
  });
  // Cabin sides: the outline's bounding box, windows inset from its slanted edges.
  {
    // Starting values beyond any outline point, so the first point sets both bounds.
    glm::vec2 low(1e9f), high(-1e9f);
    for (const glm::vec2& p : cabinOutline) {
      low = glm::min(low, p);
      high = glm::max(high, p);
    }
    paintRegion(image, cabinSide, [&](float s, float t, float x, float y, vec3) {
      // Turns (s, t) back into the outline's own units, so that the windows can be laid out in the
      // cabin's measurements.
      const glm::vec2 p = low + glm::vec2(s, t) * (high - low);
      const float f = (p.y - low.y) / (high.y - low.y);
      // Interpolates the slanted edges at this height. This relies on the order of cabinOutline:
      // points 0 and 1 are the lower left and right corners, 2 the upper right and 3 the upper
      // left.
      const float left = glm::mix(cabinOutline[0].x, cabinOutline[3].x, f) + 0.45f;
      const float right = glm::mix(cabinOutline[1].x, cabinOutline[2].x, f) - 0.45f;
      // Insets of 0.55 below and 0.3 above, and a pillar 0.36 wide around x = -0.9 that splits the
      // glass into two windows.
      const bool window = p.y > low.y + 0.55f && p.y < high.y - 0.3f && p.x > left &&
                          p.x < right && std::abs(p.x + 0.9f) > 0.18f;
      if (!window) return mottled(red, x, y, 207u, 0.04f);
      // Lines of equal p.x - 0.8 * p.y lean with height, which makes the reflection diagonal.
      const float shine = band(p.x - p.y * 0.8f, -3.4f, -2.8f, 0.05f);
      return glass + vec3(0.35f) * shine;
    });
  }
  // Cabin strip: along the outline bottom, windscreen, roof, rear window.
  {
    std::vector<float> ends;
    float total = 0.0f;
    for (std::size_t i = 0; i < cabinOutline.size(); ++i) {
      // The modulo adds the closing edge from the last point back to the first. ends[i] is the
      // length up to the end of edge i: lengths 4, 2, 3, 2 would give 4, 6, 9, 11.
      total += glm::length(cabinOutline[(i + 1) % cabinOutline.size()] - cabinOutline[i]);
      ends.push_back(total);
    }
    paintRegion(image, cabinStrip, [&](float s, float t, float x, float y, vec3) {
      const float along = s * total;
      // Edge 1 lies between ends[0] and ends[1], edge 3 between ends[2] and ends[3], so the
      // outline needs at least four points in this order. The margins are in outline units and
      // leave painted frames around the glass.
      const bool windscreen = along > ends[0] + 0.2f && along < ends[1] - 0.15f;
      const bool rear = along > ends[2] + 0.2f && along < ends[3] - 0.2f;
      if ((windscreen || rear) && t > 0.12f && t < 0.88f) {
        return glass + vec3(0.3f) * band(t - s * 2.0f, -0.3f, -0.1f, 0.03f);
      }
      return mottled(red, x, y, 209u, 0.04f);
    });
  }
  paintRegion(image, tire, [](float s, float t, float x, float y, vec3) {
    // 48 grooves around the tyre, each taking about 30 percent of its step and limited to the
    // middle of the tread's width.
    const float tread = band(std::fmod(s * 48.0f, 1.0f), 0.0f, 0.3f, 0.05f) * band(t, 0.3f, 0.7f);
    return mottled(vec3(0.07f, 0.07f, 0.075f), x, y, 211u, 0.2f) * (1.0f - 0.5f * tread);
  });
  paintRegion(image, hub, [&](float, float t, float, float, vec3) {
    // 14 radians along t give a little over two waves of light and dark; beyond 0.8 the red cap
    // replaces them.
    const vec3 shine = vec3(0.75f, 0.77f, 0.8f) * (0.8f + 0.3f * std::sin(t * 14.0f));
    return t > 0.8f ? red : shine;
  });
  paintRegion(image, headlight, [](float, float t, float, float, vec3) {
    return t > 0.6f ? vec3(1.0f, 0.97f, 0.8f) : vec3(0.75f, 0.77f, 0.8f);
  });
  fillLayout(image, taillight, {0.85f, 0.1f, 0.08f}, 213u, 0.1f);
  paintRegion(image, chrome, [](float, float t, float, float, vec3) {
    return vec3(0.72f, 0.74f, 0.78f) * (0.75f + 0.35f * std::sin(t * pi));
  });
  paintRegion(image, grille, [](float s, float, float, float, vec3) {
    // Eight bars, each bright over the middle 60 percent of its step. The comparison with 0.5
    // makes their edges hard.
    return band(std::fmod(s * 8.0f, 1.0f), 0.2f, 0.8f, 0.05f) > 0.5f ? vec3(0.78f) : vec3(0.1f);
  });
  fillLayout(image, underside, {0.1f, 0.1f, 0.1f}, 217u, 0.1f);
  return image;
}

Image paintWarshipTexture() {
  using namespace warshipLayout;
  Image image = makeImage(size, size, vec3(0.0f));
  const vec3 grey(0.56f, 0.6f, 0.63f), dark(0.22f, 0.24f, 0.26f);
  paintRegion(image, hull, [&](float s, float t, float x, float y, vec3) {
    vec3 c = mottled(grey, x, y, 301u, 0.06f);
    // Cells 4 pixels wide and 40 high make weather streaks that run down the hull.
    const float streak = fractalNoise(x / 4.0f, y / 40.0f, 128, 4, 2, 303u);
    c *= 0.95f + 0.08f * streak;
    // The lower bands replace the streaked grey completely, so the streaks show only above t =
    // 0.2.
    if (t < 0.14f) c = mottled(vec3(0.55f, 0.13f, 0.1f), x, y, 305u, 0.06f);   // below the waterline
    else if (t < 0.2f) c = vec3(0.06f);                                        // boot top
    // 160 steps along the hull, dark for the first 30 percent of each, but only in the row between
    // t = 0.68 and 0.76.
    if (band(t, 0.68f, 0.76f) > 0.5f && std::fmod(s * 160.0f, 1.0f) < 0.3f) c = dark;  // scuttles
    return c;
  });
  paintRegion(image, deck, [](float, float t, float x, float y, vec3) {
    // Multiplying x by 3 shortens the grain for small planks.
    vec3 c = woodGrain(x * 3.0f, y, {0.6f, 0.5f, 0.38f}, {0.42f, 0.33f, 0.24f}, 20.0f, 307u);
    if (std::fmod(t * 24.0f, 1.0f) < 0.08f) c *= 0.5f;  // caulked seams
    return c;
  });
  paintRegion(image, superstructure, [&](float s, float t, float x, float y, vec3) {
    vec3 c = mottled(grey * 1.08f, x, y, 311u, 0.05f);
    // Ten windows across s, each the middle half of its step, in a single row.
    if (band(t, 0.62f, 0.78f) > 0.5f && std::fmod(s * 10.0f, 1.0f) > 0.25f &&
        std::fmod(s * 10.0f, 1.0f) < 0.75f)
      c = vec3(0.08f, 0.1f, 0.13f);                   // windows
    if (t > 0.94f) c *= 0.8f;                          // rim
    return c;
  });
  fillLayout(image, plainGrey, grey * 1.02f, 313u, 0.06f);
  paintRegion(image, turret, [&](float, float t, float x, float y, vec3) {
    return mottled(grey * (0.9f + 0.15f * t), x, y, 317u, 0.05f);
  });
  fillLayout(image, gun, dark, 319u, 0.1f);
  paintRegion(image, funnel, [&](float, float t, float x, float y, vec3) {
    return t > 0.88f ? vec3(0.05f) : mottled(grey, x, y, 323u, 0.06f);
  });
  fillLayout(image, mast, dark * 1.3f, 327u, 0.1f);
  paintRegion(image, flag, [](float s, float t, float, float, vec3) {
    // The upright of the cross stands at s = 0.35, off centre, with the crossbar at half height.
    const bool cross = std::abs(s - 0.35f) < 0.07f || std::abs(t - 0.5f) < 0.1f;
    return cross ? vec3(0.75f, 0.1f, 0.1f) : vec3(0.95f);
  });
  return image;
}

Image paintShipTexture() {
  using namespace shipLayout;
  Image image = makeImage(size, size, vec3(0.0f));
  // Hull: t runs from one deck edge over the keel to the other; bands by distance from
  // the keel in section angle.
  paintRegion(image, hull, [](float s, float t, float x, float y, vec3) {
    // Folding t at 0.5 paints both sides of the hull alike: t = 0.25 and t = 0.75 both give 0.785,
    // just inside the copper.
    const float angle = std::abs(t - 0.5f) * pi;  // 0 at the keel, pi/2 at the deck edge
    const float plank = std::floor(angle * 24.0f);
    // Seeded by plank number, so all pixels of one plank get the same shift of its butt joints
    // while different planks draw their own.
    Random random{static_cast<std::uint64_t>(plank) + 401u};
    // Six joints along each plank, moved by a random part of a step so that they don't line up
    // from plank to plank.
    const float butt = std::fmod(s * 6.0f + nextUniform(random), 1.0f);
    vec3 c = woodGrain(x * 2.0f, y, {0.42f, 0.26f, 0.14f}, {0.22f, 0.12f, 0.06f}, 12.0f, 403u);
    // The bands go up from the keel: copper to 0.8, waterline to 0.86, bare planks to 1.24, the
    // strake to 1.44, then the rail. The planks have no branch of their own; they are the wood
    // grain set above.
    if (angle < 0.8f) {
      c = mottled(vec3(0.62f, 0.38f, 0.2f), x, y, 405u, 0.1f);  // copper sheathing
      c = glm::mix(c, vec3(0.3f, 0.55f, 0.45f), 0.3f * fractalNoise(x / 16.0f, y / 16.0f, 32, 12, 3, 407u));
      // Plate joints: 40 columns along the hull and 20 rows per radian, dark over the first 5
      // percent of each.
      if (std::fmod(s * 40.0f, 1.0f) < 0.05f || std::fmod(angle * 20.0f, 1.0f) < 0.05f) c *= 0.8f;
    } else if (angle < 0.86f) {
      c = vec3(0.9f, 0.88f, 0.8f);  // waterline
    } else if (angle > 1.24f && angle < 1.44f) {
      c = mottled(vec3(0.8f, 0.62f, 0.22f), x, y, 409u, 0.06f);  // gun deck strake
      const float port = std::fmod(s * 14.0f, 1.0f);
      // Ports fill the middle 30 percent of their step, stay away from bow and stern, and leave a
      // margin of strake above and below.
      if (s > 0.12f && s < 0.85f && port > 0.35f && port < 0.65f && angle > 1.28f && angle < 1.4f)
        c = vec3(0.05f, 0.04f, 0.03f);
    } else if (angle >= 1.44f) {
      c = vec3(0.12f, 0.08f, 0.06f);  // rail
    }
    // Seams are limited to the part above the waterline so that they don't cross the copper
    // plates. They use the same 24 steps per radian as `plank`, which puts each seam on a plank's
    // edge.
    if (angle > 0.86f && (std::fmod(angle * 24.0f, 1.0f) < 0.06f || butt < 0.01f)) c *= 0.7f;
    return c;
  });
  paintRegion(image, deck, [](float, float t, float x, float y, vec3) {
    vec3 c = woodGrain(x * 3.0f, y * 0.5f, {0.72f, 0.58f, 0.4f}, {0.5f, 0.38f, 0.24f}, 16.0f, 411u);
    if (std::fmod(t * 14.0f, 1.0f) < 0.06f) c *= 0.55f;
    return c;
  });
  paintRegion(image, sail, [](float s, float t, float x, float y, vec3) {
    vec3 c = mottled(vec3(0.93f, 0.88f, 0.76f), x, y, 413u, 0.05f);
    if (std::fmod(s * 9.0f, 1.0f) < 0.025f) c *= 0.86f;                     // cloth seams
    if (band(t, 0.84f, 0.86f) > 0.5f) c *= 0.82f;                             // reef band
    const float stain = fractalNoise(x / 48.0f, y / 48.0f, 8, 8, 3, 417u);
    // Stains start at a noise of 0.6 and take off at most 8 percent; the last factor brightens the
    // sail from 0.9 at the foot to 1.02 at the head.
    return c * (1.0f - 0.08f * glm::smoothstep(0.6f, 0.8f, stain)) * (0.9f + 0.12f * t);
  });
  paintRegion(image, spar, [](float, float, float x, float y, vec3) {
    return woodGrain(y, x * 3.0f, {0.36f, 0.22f, 0.11f}, {0.18f, 0.1f, 0.05f}, 8.0f, 419u);
  });
  paintRegion(image, flag, [](float s, float t, float, float, vec3) {
    const bool stripe = std::abs(t - 0.5f) < 0.12f || std::abs(s - 0.3f) < 0.08f;
    return stripe ? vec3(0.95f, 0.9f, 0.75f) : vec3(0.7f, 0.08f, 0.08f);
  });
  paintRegion(image, cradle, [](float, float, float x, float y, vec3) {
    return woodGrain(x, y * 3.0f, {0.62f, 0.42f, 0.22f}, {0.4f, 0.24f, 0.11f}, 6.0f, 421u);
  });
  paintRegion(image, transom, [](float s, float t, float x, float y, vec3) {
    vec3 c = mottled(vec3(0.2f, 0.12f, 0.07f), x, y, 423u, 0.1f);
    // Six windows, each the middle half of its step. The gilt mouldings below lie at 0.62 to 0.66
    // and 0.9 to 0.94, clear of the glass.
    if (t > 0.7f && t < 0.86f && std::fmod(s * 6.0f, 1.0f) > 0.25f && std::fmod(s * 6.0f, 1.0f) < 0.75f)
      c = vec3(0.95f, 0.8f, 0.45f);  // stern windows
    if (band(t, 0.62f, 0.66f) > 0.5f || band(t, 0.9f, 0.94f) > 0.5f) c = vec3(0.8f, 0.62f, 0.22f);
    return c;
  });
  return image;
}

Image paintHeadTexture() {
  using namespace headLayout;
  Image image = makeImage(size, size, vec3(0.0f));
  const vec3 furLight(0.5f, 0.32f, 0.18f), furDark(0.28f, 0.16f, 0.08f);
  const vec3 skin(0.9f, 0.72f, 0.56f);
  // Shared by the head, the ears and the fur region, so their fur has the same colours and
  // strands. The mix weight ranges from 0.2 to 1, so it needs no clamp.
  auto furAt = [&](float x, float y) {
    const float strands = fractalNoise(x / 3.0f, y / 14.0f, 171, 28, 3, 501u);
    const float patches = fractalNoise(x / 64.0f, y / 64.0f, 8, 6, 3, 503u);
    return glm::mix(furDark, furLight, 0.35f + 0.5f * strands + 0.3f * (patches - 0.5f));
  };
  paintRegion(image, head, [&](float s, float t, float x, float y, vec3) {
    // s and t become angles on a sphere: longitude from -pi to pi, latitude from -pi/2 to pi/2.
    const float longitude = 2.0f * pi * (s - 0.5f);  // 0 at the face
    const float latitude = pi * (t - 0.5f);
    const float c = std::cos(latitude);
    // Distance from a feature's centre in units of its radii, so 1 is the outline of an ellipse.
    // The cosine shrinks longitude towards the poles, where a degree covers less surface. The
    // longitude difference isn't wrapped, so features must stay away from the seam at the back.
    auto distance = [&](float lon, float lat, float rx, float ry) {
      return std::hypot((longitude - lon) * c / rx, (latitude - lat) / ry);
    };
    // The face mask: a heart of two eye patches over a broad muzzle.
    const float mask = std::min({distance(eyeLongitude, eyeLatitude + 0.02f, 0.3f, 0.26f),
                                 distance(-eyeLongitude, eyeLatitude + 0.02f, 0.3f, 0.26f),
                                 distance(0.0f, -0.3f, 0.55f, 0.32f)});
    // The mask takes the smallest of three distances, which merges the ellipses into one shape.
    // Skin lies below 0.92, fur above 1.05, with a blend in between.
    vec3 colour = glm::mix(skin * (0.95f + 0.1f * fractalNoise(x / 16.0f, y / 16.0f, 32, 24, 2, 507u)),
                           furAt(x, y), glm::smoothstep(0.92f, 1.05f, mask));
    // Cheeks, mouth and nostrils.
    for (float side : {-1.0f, 1.0f})
      colour = glm::mix(colour, vec3(0.92f, 0.55f, 0.48f),
                        0.35f * (1.0f - glm::smoothstep(0.0f, 1.0f, distance(side * 0.42f, -0.22f, 0.14f, 0.1f))));
    // A parabola that rises to the sides: -0.42 in the middle and -0.375 at the corners, where
    // longitude is 0.3, so the mouth smiles.
    const float mouthLatitude = -0.42f + 0.5f * longitude * longitude;
    if (std::abs(longitude) < 0.3f && std::abs(latitude - mouthLatitude) < 0.018f)
      colour = vec3(0.3f, 0.12f, 0.1f);
    for (float side : {-1.0f, 1.0f})
      if (distance(side * 0.05f, -0.12f, 0.022f, 0.02f) < 1.0f) colour = vec3(0.25f, 0.12f, 0.1f);
    return colour;
  });
  paintRegion(image, ear, [&](float s, float t, float x, float y, vec3) {
    // The middle of each flat side pink, the rim fur.
    const float d = std::min(std::abs(s - 0.25f), std::abs(s - 0.75f)) / 0.16f;
    // d counts from the middle of the nearer flat side, so one ellipse, 0.16 in s by 0.3 in t,
    // serves both sides. The pink fades out over its last fifth.
    const float inner = 1.0f - glm::smoothstep(0.8f, 1.0f, std::hypot(d, (t - 0.5f) / 0.3f));
    return glm::mix(furAt(x, y), glm::mix(skin, vec3(0.88f, 0.55f, 0.5f), 0.5f), inner);
  });
  paintRegion(image, eye, [](float s, float t, float, float, vec3) {
    // Differences in s count double, so the pupil's limit of 0.09 is reached at 0.045 in s but
    // 0.09 in t.
    const float d = std::hypot((s - 0.5f) * 2.0f, (t - 0.5f));
    if (d < 0.09f) return vec3(0.02f);                             // pupil
    // The iris darkens outwards, from a factor of 0.93 at the pupil to 0.66 at its rim.
    if (d < 0.18f) return vec3(0.35f, 0.22f, 0.08f) * (1.2f - d * 3.0f);  // iris
    if (std::hypot((s - 0.47f) * 2.0f, t - 0.54f) < 0.035f) return vec3(1.0f);
    return vec3(0.95f, 0.94f, 0.9f);
  });
  paintRegion(image, fur, [&](float, float, float x, float y, vec3) { return furAt(x, y); });
  paintRegion(image, plinth, [](float s, float t, float x, float y, vec3) {
    const float veins = fractalNoise(x / 48.0f + s, y / 24.0f, 6, 6, 5, 509u);
    // Veins follow the lines where the noise passes through 0.5 and fade out within 0.04 of it,
    // which gives thin winding curves instead of blotches.
    const float vein = 1.0f - glm::smoothstep(0.0f, 0.04f, std::abs(veins - 0.5f));
    return glm::mix(vec3(0.88f, 0.87f, 0.84f), vec3(0.35f, 0.36f, 0.38f), 0.6f * vein) * (0.9f + 0.1f * t);
  });
  return image;
}
