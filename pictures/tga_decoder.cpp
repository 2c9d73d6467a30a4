// TGA: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
//
// The format has no signature, so the header is checked field by field. Every pixel comes
// from the file: a run-length packet may not run past the last pixel, a colour index must
// lie inside the colour map, and data that ends early is an error rather than black.
#include <algorithm>

#include "pictures/picture_decoders.h"

namespace {

// The fixed header that opens every TGA file; the optional ID field and colour map follow it.
constexpr size_t HeaderSize = 18;
// A run-length packet of two bytes at least covers at most 128 pixels.
constexpr int64_t MaxTgaPixelsPerByte = 64;

// Little-endian 16 bits, the byte order of every TGA field: bytes 0x20 0x03 give 800.
uint32_t Le16(const uint8_t *p) { return p[0] | (p[1] << 8); }

// Reads the header and checks it against the file. It then converts the pixels to R, G, B(, A) in
// storage order and finally flips them into top-down, left-to-right order.
class TTgaReader {
public:
  // Keeps the span and a reference to the name, so both must outlive the reader.
  TTgaReader(std::span<const uint8_t> file, const std::string &fileName) : m_File(file), m_FileName(fileName) {}

  TDecodedPicture Read() {
    if (m_File.size() < HeaderSize)
      FailPicture(m_FileName, "the file is not a TGA picture");
    const uint8_t *header = m_File.data();
    const uint32_t idLength = header[0], mapType = header[1], imageType = header[2];
    m_MapFirst = Le16(header + 3);
    m_MapLength = Le16(header + 5);
    const uint32_t mapEntryBits = header[7];
    const int64_t width = Le16(header + 12), height = Le16(header + 14);
    m_BitsPerPixel = header[16];
    const uint32_t descriptor = header[17];
    // Bits 0 to 2 give the kind and bit 3 run-length encoding. With the mask check below, only
    // types 1, 2, 3, 9, 10 and 11 pass, so type 10 is encoded true colour.
    m_Kind = imageType & 7;
    const bool encoded = imageType & 8;
    if (mapType > 1 || (imageType & ~0xBu) != 0 || m_Kind < 1 || m_Kind > 3 || (m_Kind == 1 && mapType != 1))
      FailPicture(m_FileName, "the file is not a TGA picture");
    CheckPictureSize(m_FileName, width, height);
    // Plain pixels are checked byte for byte below, so only encoded data needs this bound on
    // pixels per file byte.
    if (encoded)
      CheckPixelsPerByte(m_FileName, width, height, m_File.size(), MaxTgaPixelsPerByte);

    // Pixels start after the ID field and, when present, the colour map.
    size_t at = HeaderSize + idLength;
    if (mapType == 1) { // true-colour and grey pictures may carry a map, which is skipped
      if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
        FailPicture(m_FileName, "unsupported TGA colour map entry of " + std::to_string(mapEntryBits) + " bits");
      // Rounds up to whole bytes: a 15-bit entry takes 2, a 24-bit one 3.
      m_MapEntryBytes = (mapEntryBits + 7) / 8;
      m_MapAt = at;
      at += size_t(m_MapLength) * m_MapEntryBytes;
    }
    // Checked before any map entry or pixel is read, so later reads from the map stay inside the
    // file.
    if (at > m_File.size())
      FailPicture(m_FileName, "the file is truncated: its header or colour map is cut");
    CheckPixelSize();
    if (!encoded) {
      // Computed in 64 bits; each side is at most 65535, so the product cannot overflow.
      const int64_t needed = int64_t(at) + width * height * int64_t(PixelBytes());
      if (needed > static_cast<int64_t>(m_File.size()))
        FailPicture(m_FileName, "the file is truncated: its pixels need " + std::to_string(needed) +
                                    " bytes and it has " + std::to_string(m_File.size()));
    }

    TDecodedPicture picture;
    picture.Width = static_cast<int>(width);
    picture.Height = static_cast<int>(height);
    const uint32_t colorBits = m_Kind == 1 ? mapEntryBits : m_BitsPerPixel;
    // Alpha exists only for 32-bit colour and for 16-bit grey, whose second byte is alpha; a
    // mapped picture takes its channels from the map entry size.
    picture.Channels = colorBits == 32 || (m_Kind == 3 && colorBits == 16) ? 4 : 3;
    picture.Pixels.resize(size_t(width) * size_t(height) * picture.Channels);
    m_Channels = picture.Channels;
    if (encoded)
      ReadEncoded(at, picture.Pixels.data(), width * height);
    else
      ReadPlain(at, picture.Pixels.data(), width * height);
    Orient(picture, descriptor);
    return picture;
  }

private:
  void CheckPixelSize() const {
    bool valid = false;
    switch (m_Kind) {
    case 1: valid = m_BitsPerPixel == 8 || m_BitsPerPixel == 16; break;
    case 2: valid = m_BitsPerPixel == 15 || m_BitsPerPixel == 16 || m_BitsPerPixel == 24 || m_BitsPerPixel == 32; break;
    case 3: valid = m_BitsPerPixel == 8 || m_BitsPerPixel == 16; break;
    }
    if (!valid)
      FailPicture(m_FileName, "unsupported TGA pixel size of " + std::to_string(m_BitsPerPixel) + " bits");
  }

  size_t PixelBytes() const { return (m_BitsPerPixel + 7) / 8; }

  // The file was checked to hold every pixel.
  void ReadPlain(size_t at, uint8_t *out, int64_t count) const {
    // Each step moves at by one stored pixel and out by one decoded pixel.
    for (int64_t i = 0; i < count; ++i, at += PixelBytes(), out += m_Channels)
      Convert(&m_File[at], out);
  }

  void ReadEncoded(size_t at, uint8_t *out, int64_t count) const {
    const size_t pixelBytes = PixelBytes();
    for (int64_t done = 0; done < count;) {
      // Every packet needs its header byte, so running out here means the data stopped short.
      if (at >= m_File.size())
        FailPicture(m_FileName, "the file is truncated: its run-length data ends after " + std::to_string(done) +
                                    " of " + std::to_string(count) + " pixels");
      const uint8_t packet = m_File[at++];
      // The low 7 bits count pixels minus one: 0x85 is a repeated run of 6, and 0x02 is three raw
      // pixels.
      const int64_t length = (packet & 0x7F) + 1;
      if (done + length > count)
        FailPicture(m_FileName, "a run-length packet runs past the last pixel");
      const bool repeated = packet & 0x80;
      // A repeated packet stores one pixel and a raw one stores length pixels; both must lie
      // wholly in the file before conversion starts.
      if (at + (repeated ? 1 : length) * pixelBytes > m_File.size())
        FailPicture(m_FileName, "the file is truncated: its last run-length packet is cut");
      for (int64_t i = 0; i < length; ++i, out += m_Channels) {
        Convert(&m_File[at], out);
        if (!repeated)
          at += pixelBytes;
      }
      // A repeated packet converts the same stored pixel length times and skips past it only once.
      if (repeated)
        at += pixelBytes;
      done += length;
    }
  }

  // One stored pixel to R, G, B(, A).
  void Convert(const uint8_t *pixel, uint8_t *out) const {
    if (m_Kind == 1) {
      const uint32_t index = m_BitsPerPixel == 8 ? pixel[0] : Le16(pixel);
      // The unsigned subtraction is reached only when index is at least m_MapFirst; with first 10
      // and length 5, indices 10 to 14 pass.
      if (index < m_MapFirst || index - m_MapFirst >= m_MapLength)
        FailPicture(m_FileName, "a pixel's colour index " + std::to_string(index) + " is outside the colour map (" +
                                    std::to_string(m_MapFirst) + " to " +
                                    std::to_string(int64_t(m_MapFirst) + m_MapLength - 1) + ")");
      // Entry offset: with the map at byte 18, 3-byte entries, first 0 and index 4, the colour is
      // read at byte 30.
      ConvertColor(&m_File[m_MapAt + size_t(index - m_MapFirst) * m_MapEntryBytes], m_MapEntryBytes, out);
    } else if (m_Kind == 3) {
      // Grey is copied to all three colour channels; a 16-bit grey pixel carries its alpha in the
      // second byte.
      out[0] = out[1] = out[2] = pixel[0];
      if (m_Channels == 4)
        out[3] = pixel[1];
    } else {
      ConvertColor(pixel, PixelBytes(), out);
    }
  }

  // B, G, R(, A), or 5 bits each of blue, green, red in two bytes.
  void ConvertColor(const uint8_t *color, size_t bytes, uint8_t *out) const {
    if (bytes == 2) {
      const uint32_t value = Le16(color);
      // Scales 0..31 to 0..255 to the nearest value: 31 gives 255 and 16 gives 132.
      auto expand = [](uint32_t five) { return static_cast<uint8_t>((five * 255 + 15) / 31); };
      out[0] = expand((value >> 10) & 31), out[1] = expand((value >> 5) & 31), out[2] = expand(value & 31);
    } else {
      // The stored order is blue, green, red, so the bytes are reversed.
      out[0] = color[2], out[1] = color[1], out[2] = color[0];
    }
    if (m_Channels == 4)
      out[3] = bytes == 4 ? color[3] : 255;
  }

  // Rows are stored bottom first unless bit 5 of the descriptor is set, columns right to
  // left when bit 4 is.
  static void Orient(TDecodedPicture &picture, uint32_t descriptor) {
    const size_t pixel = picture.Channels, row = size_t(picture.Width) * pixel;
    if (descriptor & 0x10)
      for (int y = 0; y < picture.Height; ++y)
        for (int left = 0, right = picture.Width - 1; left < right; ++left, --right)
          std::swap_ranges(&picture.Pixels[y * row + left * pixel], &picture.Pixels[y * row + left * pixel] + pixel,
                           &picture.Pixels[y * row + right * pixel]);
    // Rows were decoded in stored order, so a bottom-first picture is turned upside down by
    // swapping rows from both ends.
    if (!(descriptor & 0x20))
      for (int top = 0, bottom = picture.Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(&picture.Pixels[top * row], &picture.Pixels[top * row] + row, &picture.Pixels[bottom * row]);
  }

  std::span<const uint8_t> m_File;
  const std::string &m_FileName;
  uint32_t m_Kind = 0; // 1 colour-mapped, 2 true colour, 3 grey
  uint32_t m_BitsPerPixel = 0;
  uint32_t m_MapFirst = 0;
  uint32_t m_MapLength = 0;
  size_t m_MapAt = 0;
  size_t m_MapEntryBytes = 0;
  // Set from the picture before decoding; Convert and ConvertColor write alpha only when it is 4.
  int m_Channels = 3;
};

} // namespace

// The reader lives only for this call, so the references it holds stay valid.
TDecodedPicture DecodeTga(std::span<const uint8_t> file, const std::string &fileName) {
  return TTgaReader(file, fileName).Read();
}
