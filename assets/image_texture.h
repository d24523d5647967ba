// JPEG and PNG files as mip-mapped, repeating RGB textures, and the demo's ten of them.
#pragma once

#include <GL/glew.h>

// The ten image textures of the room; each name is made at start-up, image or not.
struct ImageTextures {
  GLuint airplaneTexture = 0;
  GLuint booksTexture = 0;
  GLuint cardboardTexture = 0;
  GLuint shelfTexture = 0;
  GLuint shipTexture = 0;
  GLuint snowglobeTexture = 0;
  GLuint toycarTexture = 0;
  GLuint warshipTexture = 0;
  GLuint wallsTexture = 0;
  GLuint floorTexture = 0;
};

// Makes a 2D texture (wrap GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR / GL_LINEAR) and fills it with
// the file decoded as 8-bit RGB, top row at t = 0, with a full mip chain. When the file
// cannot be decoded, prints `failureMessage` on standard output and leaves the texture
// without image. Never returns 0; the texture is left bound; GL_UNPACK_ALIGNMENT is set to 1.
GLuint loadImageTexture(const char* path, const char* failureMessage);

// Loads the ten files under texture/ into `textures`, one after another in a fixed order.
void loadImageTextures(ImageTextures& textures);

// Deletes the ten textures one per call, in the shutdown order, and zeroes them.
void releaseImageTextures(ImageTextures& textures);
