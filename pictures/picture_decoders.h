// The decoders behind DecodePicture, one per file format, and the checks they share.
//
// Every decoder takes a whole file in memory and either returns all of its pixels or raises
// EInvalidGraphic naming the file and the reason reported by the call that failed. None of
// them returns a pixel that the file did not define, and each does work and allocates memory
// in proportion to the pixels it declares, which are bounded before anything is allocated.
// PNG, JPEG and GIF are read by libpng, libjpeg-turbo and giflib with their own limits set;
// BMP and TGA, being simple, are read by our own decoders.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture_codec.h"

[[noreturn]] void FailPicture(const std::string &fileName, const std::string &reason);

// Refuses a declared size that is empty, negative or beyond the limits of picture_codec.h.
void CheckPictureSize(const std::string &fileName, int64_t width, int64_t height);

// A file that stores its pixels compressed cannot hold more than maxPixelsPerByte of them per
// byte; one that claims more is refused before it is decoded.
void CheckPixelsPerByte(const std::string &fileName, int64_t width, int64_t height, size_t size,
                        int64_t maxPixelsPerByte);

TDecodedPicture DecodeBmp(std::span<const uint8_t> file, const std::string &fileName);
TDecodedPicture DecodeTga(std::span<const uint8_t> file, const std::string &fileName);
TDecodedPicture DecodePng(std::span<const uint8_t> file, const std::string &fileName);
TDecodedPicture DecodeJpeg(std::span<const uint8_t> file, const std::string &fileName);
TDecodedPicture DecodeGif(std::span<const uint8_t> file, const std::string &fileName);
