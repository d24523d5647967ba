// Where each model's parts lie in its texture: pixel rectangles of the 512 x 512 images,
// rows counted from the top. The models map their parts to these rectangles and the
// painters fill them, so both sides read the layout from here.
#pragma once

#include <vector>

#include <glm/glm.hpp>

struct PixelRect {
  float x0, y0, x1, y1;
};

constexpr int textureSize = 512;

namespace airplaneLayout {
constexpr PixelRect fuselage{0, 0, 256, 256};    // u around the body, v from tail to nose
constexpr PixelRect wing{256, 0, 512, 256};      // u along the span, v around the airfoil
constexpr PixelRect fin{0, 256, 128, 384};
constexpr PixelRect tailplane{128, 256, 256, 384};
constexpr PixelRect canopy{256, 256, 384, 384};
constexpr PixelRect propeller{384, 256, 448, 384};
constexpr PixelRect spinner{448, 256, 512, 384};
constexpr PixelRect standBlack{0, 384, 128, 512};
constexpr PixelRect standBrass{128, 384, 256, 512};
}  // namespace airplaneLayout

namespace toyCarLayout {
constexpr PixelRect bodySide{0, 0, 512, 96};       // the side outline, bounding box
constexpr PixelRect bodyStrip{0, 96, 512, 160};    // around the outline: bonnet, roof line
constexpr PixelRect cabinSide{0, 160, 256, 288};   // side windows
constexpr PixelRect cabinStrip{256, 160, 512, 224};  // around the cabin outline
constexpr PixelRect tire{0, 288, 256, 352};
constexpr PixelRect hub{256, 288, 384, 416};
constexpr PixelRect headlight{384, 288, 448, 352};
constexpr PixelRect taillight{448, 288, 512, 352};
constexpr PixelRect chrome{384, 352, 512, 416};
constexpr PixelRect grille{0, 352, 128, 416};
constexpr PixelRect underside{128, 352, 256, 416};
// Side outline of the cabin (x forwards, y up, model units); its strip is painted
// windscreen, roof and rear window along this outline.
inline const std::vector<glm::vec2> cabinOutline{
    {-4.6f, 3.7f}, {2.8f, 3.7f}, {1.3f, 6.3f}, {-3.4f, 6.3f}};
}  // namespace toyCarLayout

namespace warshipLayout {
constexpr PixelRect hull{0, 0, 512, 128};        // u around the hull, v from keel to deck
constexpr PixelRect deck{0, 128, 256, 384};
constexpr PixelRect superstructure{256, 128, 512, 256};  // walls with a row of windows
constexpr PixelRect plainGrey{256, 256, 384, 384};
constexpr PixelRect turret{384, 256, 512, 384};
constexpr PixelRect gun{0, 384, 128, 512};
constexpr PixelRect funnel{128, 384, 256, 512};
constexpr PixelRect mast{256, 384, 384, 512};
constexpr PixelRect flag{384, 384, 512, 512};
}  // namespace warshipLayout

namespace shipLayout {
constexpr PixelRect hull{0, 0, 512, 192};        // u from stern to bow, v from one deck
                                                 // edge over the keel to the other
constexpr PixelRect deck{0, 192, 256, 384};
constexpr PixelRect sail{256, 192, 512, 448};
constexpr PixelRect spar{0, 384, 128, 512};
constexpr PixelRect flag{128, 384, 256, 448};
constexpr PixelRect cradle{128, 448, 256, 512};
constexpr PixelRect transom{256, 448, 384, 512};
}  // namespace shipLayout

namespace booksLayout {
constexpr int bookCount = 10;
constexpr float spineWidth = 38.0f;               // spine i: x from 38 i, y 0-448
constexpr float spineBottom = 448.0f;             // cover cloth of book i: y 448-512
constexpr PixelRect pages{384, 0, 512, 512};
}  // namespace booksLayout

namespace cardboardLayout {
constexpr PixelRect longSide{0, 0, 320, 256};
constexpr PixelRect endSide{320, 0, 512, 192};
constexpr PixelRect top{0, 256, 320, 512};
constexpr PixelRect bottom{320, 256, 512, 512};
}  // namespace cardboardLayout

namespace snowGlobeLayout {
constexpr PixelRect wood{0, 0, 512, 384};        // u around the base, v up its profile
constexpr PixelRect brass{0, 384, 128, 512};
constexpr PixelRect snow{128, 384, 256, 512};
constexpr PixelRect pine{256, 384, 384, 512};
constexpr PixelRect houseWall{384, 384, 448, 448};
constexpr PixelRect roof{448, 384, 512, 448};
constexpr PixelRect trunk{384, 448, 448, 512};
}  // namespace snowGlobeLayout

namespace headLayout {
constexpr PixelRect head{0, 0, 512, 384};        // longitude x latitude; the face at u 0.5
constexpr PixelRect ear{0, 384, 128, 512};
constexpr PixelRect eye{128, 384, 192, 448};     // the pupil at the middle
constexpr PixelRect fur{192, 384, 256, 448};
constexpr PixelRect plinth{256, 384, 512, 512};
// Face features, as longitude (0 = front, positive towards -z) and latitude (radians).
constexpr float eyeLongitude = 0.36f;
constexpr float eyeLatitude = 0.06f;
}  // namespace headLayout
