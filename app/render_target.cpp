// A multisampled framebuffer of the demo's own, for windows that have no samples.
#include "render_target.h"

#include <algorithm>

namespace {

// The framebuffer frames draw into: a colour buffer of `colourFormat` and a depth buffer,
// both with `samples` samples, at the target's size.
void createMultisampledFramebuffer(FrameTarget& target, int samples, GLenum colourFormat) {
  glCreateRenderbuffers(1, &target.colourBuffer);
  glNamedRenderbufferStorageMultisample(target.colourBuffer, samples, colourFormat, target.width,
                                        target.height);
  glCreateRenderbuffers(1, &target.depthBuffer);
  glNamedRenderbufferStorageMultisample(target.depthBuffer, samples, GL_DEPTH_COMPONENT24,
                                        target.width, target.height);
  glCreateFramebuffers(1, &target.framebuffer);
  glNamedFramebufferRenderbuffer(target.framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 target.colourBuffer);
  glNamedFramebufferRenderbuffer(target.framebuffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                 target.depthBuffer);
}

}  // namespace

bool createFrameTarget(FrameTarget& target, int width, int height, int samples) {
  target = FrameTarget{};
  GLint windowSamples = 0;
  glGetIntegerv(GL_SAMPLES, &windowSamples);
  target.windowSamples = windowSamples;
  if (windowSamples >= samples) return true;

  target.width = width;
  target.height = height;
  // A blit may resolve samples only between colour buffers of the same format: the colour
  // buffer takes the window's, with or without alpha.
  GLint alphaBits = 0;
  glGetNamedFramebufferAttachmentParameteriv(0, GL_BACK_LEFT,
                                             GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
  createMultisampledFramebuffer(target, samples, alphaBits > 0 ? GL_RGBA8 : GL_RGB8);
  return glCheckNamedFramebufferStatus(target.framebuffer, GL_DRAW_FRAMEBUFFER) ==
         GL_FRAMEBUFFER_COMPLETE;
}

bool createOffscreenFrameTarget(FrameTarget& target, int width, int height, int samples) {
  target = FrameTarget{};
  target.width = width;
  target.height = height;
  glCreateRenderbuffers(1, &target.outputColour);
  glNamedRenderbufferStorage(target.outputColour, GL_RGBA8, width, height);
  glCreateFramebuffers(1, &target.outputFramebuffer);
  glNamedFramebufferRenderbuffer(target.outputFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 target.outputColour);
  if (samples == 0) {
    // Drawn straight into the output, which then needs the depth buffer.
    glCreateRenderbuffers(1, &target.depthBuffer);
    glNamedRenderbufferStorage(target.depthBuffer, GL_DEPTH_COMPONENT24, width, height);
    glNamedFramebufferRenderbuffer(target.outputFramebuffer, GL_DEPTH_ATTACHMENT,
                                   GL_RENDERBUFFER, target.depthBuffer);
    target.framebuffer = target.outputFramebuffer;
  } else {
    createMultisampledFramebuffer(target, samples, GL_RGBA8);
  }
  return glCheckNamedFramebufferStatus(target.framebuffer, GL_DRAW_FRAMEBUFFER) ==
             GL_FRAMEBUFFER_COMPLETE &&
         glCheckNamedFramebufferStatus(target.outputFramebuffer, GL_READ_FRAMEBUFFER) ==
             GL_FRAMEBUFFER_COMPLETE;
}

void resolveFrameTarget(const FrameTarget& target) {
  if (target.framebuffer == target.outputFramebuffer) return;
  if (target.outputFramebuffer != 0) {
    // Off-screen: into the output; the same rectangle on both sides, as a resolve requires.
    glBlitNamedFramebuffer(target.framebuffer, target.outputFramebuffer, 0, 0, target.width,
                           target.height, 0, 0, target.width, target.height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return;
  }
  // Into the window's draw buffer, the back buffer; the same rectangle on both sides, as a
  // resolving blit requires.
  glBlitNamedFramebuffer(target.framebuffer, 0, 0, 0, target.width, target.height, 0, 0,
                         target.width, target.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

int frameTargetSamples(const FrameTarget& target) {
  if (target.framebuffer == 0) return target.windowSamples;
  if (target.colourBuffer == 0) return 0;  // off-screen, drawn with no samples
  GLint samples = 0;
  glGetNamedRenderbufferParameteriv(target.colourBuffer, GL_RENDERBUFFER_SAMPLES, &samples);
  return samples;
}

void releaseFrameTarget(FrameTarget& target) {
  if (target.framebuffer != 0 && target.framebuffer != target.outputFramebuffer) {
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteRenderbuffers(1, &target.colourBuffer);
  }
  if (target.framebuffer != 0) glDeleteRenderbuffers(1, &target.depthBuffer);
  if (target.outputFramebuffer != 0) {
    glDeleteFramebuffers(1, &target.outputFramebuffer);
    glDeleteRenderbuffers(1, &target.outputColour);
  }
  target = FrameTarget{};
}

std::string frameTooLargeToDraw(int width, int height, const char* option) {
  GLint viewport[2] = {0, 0};
  GLint renderbuffer = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  const int largestWidth = std::min(viewport[0], renderbuffer);
  const int largestHeight = std::min(viewport[1], renderbuffer);
  if (width <= largestWidth && height <= largestHeight) return {};
  return "a frame of " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels is larger than this OpenGL driver draws (at most " +
         std::to_string(largestWidth) + "x" + std::to_string(largestHeight) +
         "); give a smaller " + option + " size";
}
