// Decoding JPEG and PNG files with stb_image into mip-mapped RGB textures.
#include "image_texture.h"

#include <stb_image.h>

#include <cstdio>

namespace {

struct ImageTextureFile {
  GLuint ImageTextures::*texture;
  const char* path;
  const char* failureMessage;
};

// The room's textures in load order. (The cardboard folder and file are spelt as the data
// ships them.)
constexpr ImageTextureFile imageTextureFiles[] = {
    {&ImageTextures::airplaneTexture, "texture/airplane/airplane_Albedo.jpg",
     "Failed to load texture"},
    {&ImageTextures::booksTexture, "texture/books/bookset.png", "Failed to load texture"},
    {&ImageTextures::cardboardTexture, "texture/carboard/cardoard.jpg",
     "Failed to load texture cardboard"},
    {&ImageTextures::shelfTexture, "texture/shelf/wood.jpg", "Failed to load texture"},
    {&ImageTextures::shipTexture, "texture/ship/ship.jpg", "Failed to load texture"},
    {&ImageTextures::snowglobeTexture, "texture/snowglobe/blackwood.jpg",
     "Failed to load texture"},
    {&ImageTextures::toycarTexture, "texture/toycar/toycar.jpg", "Failed to load texture"},
    {&ImageTextures::warshipTexture, "texture/warship/warship.jpg", "Failed to load texture"},
    {&ImageTextures::wallsTexture, "texture/walls/walls.jpg", "Failed to load texture"},
    {&ImageTextures::floorTexture, "texture/walls/floor.jpg", "Failed to load texture"},
};

// Shutdown deletes them in an order of its own: warship before snow globe and toy car.
constexpr GLuint ImageTextures::*imageTextureDeletionOrder[] = {
    &ImageTextures::airplaneTexture,  &ImageTextures::booksTexture,
    &ImageTextures::cardboardTexture, &ImageTextures::shelfTexture,
    &ImageTextures::shipTexture,      &ImageTextures::warshipTexture,
    &ImageTextures::snowglobeTexture, &ImageTextures::toycarTexture,
    &ImageTextures::wallsTexture,     &ImageTextures::floorTexture,
};

}  // namespace

GLuint loadImageTexture(const char* path, const char* failureMessage) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Set before the file is read, so a texture whose file fails still has them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Three channels asked for: grey, grey-alpha and RGBA files are converted to the RGB the
  // upload declares. Not flipped: the file's top row comes first and lands at t = 0.
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels = stbi_load(path, &width, &height, &channels, 3);
  if (pixels != nullptr) {
    // Rows of width * 3 bytes are packed without gaps, whatever ran before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
  } else {
    std::printf("%s\n", failureMessage);
    std::fflush(stdout);
  }
  stbi_image_free(pixels);
  return texture;
}

void loadImageTextures(ImageTextures& textures) {
  for (const ImageTextureFile& file : imageTextureFiles) {
    textures.*file.texture = loadImageTexture(file.path, file.failureMessage);
  }
}

void releaseImageTextures(ImageTextures& textures) {
  for (GLuint ImageTextures::*texture : imageTextureDeletionOrder) {
    glDeleteTextures(1, &(textures.*texture));
    textures.*texture = 0;
  }
}
