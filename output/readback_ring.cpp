// The read-back ring: pixel-pack buffers, fences, and the hand-over to the video's writer.
#include "readback_ring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

// Carries frames from the GPU to the video's writer through slots, each pairing a pixel-pack
// buffer with a fence. startReadback sets a slot's fence, and finishing or draining the slot nulls
// it again, so a non-null fence marks a read still to be handed on. A slot has to be finished
// before it is started again, or its old fence would be lost.
void createReadbackRing(ReadbackRing& ring, int width, int height) {
  ring.bytes = std::size_t(width) * std::size_t(height) * 4;
  glCreateBuffers(readbackRingDepth, ring.buffers);
  for (GLuint buffer : ring.buffers) {
    // Read by the CPU only: the driver may keep it in client memory.
    glNamedBufferStorage(buffer, GLsizeiptr(ring.bytes), nullptr,
                         GL_MAP_READ_BIT | GL_CLIENT_STORAGE_BIT);
  }
}

void releaseReadbackRing(ReadbackRing& ring) {
  for (GLsync& fence : ring.fences) {
    if (fence != nullptr) glDeleteSync(fence);
    fence = nullptr;
  }
  glDeleteBuffers(readbackRingDepth, ring.buffers);
  std::fill(std::begin(ring.buffers), std::end(ring.buffers), 0u);
}

void startReadback(ReadbackRing& ring, int slot, GLuint framebuffer, int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, ring.buffers[slot]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);  // RGBA rows are whole words
  // With a pack buffer bound, the null pointer is offset 0 into it, so the call need not wait for
  // the pixels.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  ring.fences[slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool finishReadback(ReadbackRing& ring, int slot, VideoOutput& output) {
  GLenum waited = GL_TIMEOUT_EXPIRED;
  while (waited == GL_TIMEOUT_EXPIRED) {
    // Waits up to a second at a time; the flush bit sends the fence to the GPU, without which the
    // wait might never end.
    waited = glClientWaitSync(ring.fences[slot], GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
  }
  glDeleteSync(ring.fences[slot]);
  ring.fences[slot] = nullptr;
  if (waited == GL_WAIT_FAILED) return false;
  const void* pixels =
      glMapNamedBufferRange(ring.buffers[slot], 0, GLsizeiptr(ring.bytes), GL_MAP_READ_BIT);
  if (pixels == nullptr) return false;
  std::uint8_t* frame = nextVideoFrameBuffer(output);
  if (frame != nullptr) std::memcpy(frame, pixels, ring.bytes);
  // Unmapped before the null check, so a failed writer does not leave the buffer mapped.
  glUnmapNamedBuffer(ring.buffers[slot]);
  if (frame == nullptr) return false;
  queueVideoFrame(output, frame);
  return true;
}

bool drainReadbackRing(ReadbackRing& ring, long drawn, bool handOn, VideoOutput& output) {
  bool handed = true;
  // With 5 frames drawn this visits frames 2, 3, 4 in slots 2, 0, 1; with 2 drawn it starts at
  // frame 0.
  for (long frame = std::max(0L, drawn - readbackRingDepth); frame < drawn; ++frame) {
    const int slot = int(frame % readbackRingDepth);
    if (ring.fences[slot] == nullptr) continue;
    if (handOn && handed) {
      handed = finishReadback(ring, slot, output);
    } else {
      glDeleteSync(ring.fences[slot]);
      ring.fences[slot] = nullptr;
    }
  }
  return handed;
}
