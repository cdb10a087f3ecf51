/*
 * Moves RGBA bytes between Image and picture files through stb, without touching the colour. The
 * two implementation macros expand the codec bodies here, so defining them in another source file
 * as well would clash at link time.
 */
#include "media/ImageIo.h"

// The one place the image codecs are compiled.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>

namespace harness {

bool WritePng(const std::string& path, const Image& image, std::string* whyNot) {
  if (image.Empty()) {
    if (whyNot) *whyNot = "empty picture";
    return false;
  }
  // The last argument is the row stride in bytes; rows are packed without padding.
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    if (whyNot) *whyNot = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadImageFile(const std::string& path, Image* image, std::string* whyNot) {
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb expand grey or RGB files, so the buffer holds w * h * 4 bytes,
  // the size copied below.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    if (whyNot) {
      const char* reason = stbi_failure_reason();
      *whyNot = "cannot read " + path + (reason ? std::string(": ") + reason : std::string());
    }
    return false;
  }
  Image out(w, h);
  std::memcpy(out.rgba.data(), data, out.rgba.size());
  // The pixels belong to stb until freed here. The caller's picture is replaced only on success.
  stbi_image_free(data);
  *image = std::move(out);
  return true;
}

}  // namespace harness
