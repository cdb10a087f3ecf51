#pragma once
// Picture files. Files hold straight (unpremultiplied) colour; callers convert
// with Premultiplied() / Straightened() from Image.h.

#include <string>

#include "media/Image.h"

namespace harness {

// Writes an RGBA PNG of the bytes as given.
bool WritePng(const std::string& path, const Image& image, std::string* whyNot = nullptr);

// Reads PNG, JPEG, BMP, TGA and the other formats stb knows, as RGBA
// (opaque when the file has no alpha).
bool ReadImageFile(const std::string& path, Image* image, std::string* whyNot = nullptr);

}  // namespace harness
