// The eleven models of the room, each shaped for the model matrix the scene gives it.
#pragma once

#include "mesh_builder.h"
#include "texture_layout.h"

// Texture-space rectangle of a layout rectangle.
UvRect region(const PixelRect& rect);

// Furniture and room (room_models.cpp).
ModelMesh buildRoomPlane();  // planM.obj: the unit plane of the walls and the floor
ModelMesh buildShelf();      // shelfM.obj
ModelMesh buildBooks();      // book_setM.obj
ModelMesh buildCardboardBox();  // cardboardM.obj

// Toys and ornaments on the shelf (toy_models.cpp).
ModelMesh buildHead();       // suzanne.obj
ModelMesh buildAirplane();   // airplaneM.obj
ModelMesh buildToyCar();     // toycarM.obj
ModelMesh buildWarship();    // warshipM.obj
ModelMesh buildSailingShip();  // shipM.obj
ModelMesh buildSnowGlobeBase();  // snowball_baseM.obj
