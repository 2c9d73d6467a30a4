/*
 * Maps a file name's extension to a picture format, names each format for messages, and lets a
 * graphic hand its changes to whoever set OnChange.
 */
#include "pictures/graphic.h"

#include <algorithm>
#include <cctype>

std::optional<TGraphicFormat> GraphicFormatFromFileName(const std::string &fileName) {
  // Only a dot after the last slash or backslash starts an extension: "dir.v2/photo" gives
  // nothing, and "photo." gives an empty extension that matches no format.
  const auto dot = fileName.find_last_of('.');
  const auto separator = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    return std::nullopt;
  std::string extension = fileName.substr(dot + 1);
  // Lower-cased byte by byte, so "PHOTO.JPG" and "photo.jpg" both give gfJpeg.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  using enum TGraphicFormat;
  if (extension == "bmp" || extension == "dib")
    return gfBmp;
  if (extension == "png")
    return gfPng;
  if (extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif")
    return gfJpeg;
  if (extension == "tga")
    return gfTga;
  if (extension == "gif")
    return gfGif;
  return std::nullopt;
}

const char *GraphicFormatName(TGraphicFormat format) {
  switch (format) {
  case TGraphicFormat::gfBmp: return "BMP";
  case TGraphicFormat::gfPng: return "PNG";
  case TGraphicFormat::gfJpeg: return "JPEG";
  case TGraphicFormat::gfTga: return "TGA";
  case TGraphicFormat::gfGif: return "GIF";
  }
  // Reached only for a value outside the enum, since every case returns.
  return "?";
}

void TGraphic::Changed() {
  // With no listener the change is dropped.
  if (OnChange)
    OnChange(this);
}
