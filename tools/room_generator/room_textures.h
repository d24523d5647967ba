// The room's eleven textures, painted from code on 512 x 512 images.
#pragma once

#include "procedural_image.h"

Image paintAirplaneTexture();   // texture/airplane/airplane_Albedo.jpg
Image paintBooksTexture();      // texture/books/bookset.png
Image paintCardboardTexture();  // texture/carboard/cardoard.jpg
Image paintShelfWood();         // texture/shelf/wood.jpg
Image paintShipTexture();       // texture/ship/ship.jpg
Image paintBlackwood();         // texture/snowglobe/blackwood.jpg
Image paintToyCarTexture();     // texture/toycar/toycar.jpg
Image paintWarshipTexture();    // texture/warship/warship.jpg
Image paintWalls();             // texture/walls/walls.jpg
Image paintFloor();             // texture/walls/floor.jpg
Image paintHeadTexture();       // texture/uvmap_suzanne.DDS
