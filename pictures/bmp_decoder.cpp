// BMP: Windows and OS/2 device-independent bitmaps without compression.
//
// Every byte that becomes a pixel is checked to lie in the file where it belongs: the palette
// between the header and the pixel data, the pixel data after the palette and within the
// file, every palette index below the number of colours the file gives.
#include <bit>

#include "pictures/picture_decoders.h"

namespace {

// These are the bytes before the info header. The pixel data offset is read from byte 10, and the
// info header's size is read from byte 14, which is the info header's first field.
constexpr size_t FileHeaderSize = 14;

// Both readers use unchecked pointers, so the caller must ensure 2 or 4 bytes lie in the file. The
// top byte is widened to uint32_t before shifting by 24, so a value above 127 does not overflow
// int.
uint32_t Le16(const uint8_t *p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// One colour channel stored as a bit mask in 16- or 32-bit pixels.
struct TChannelMask {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;

  // Scales the masked field from 0..Max to 0..255 with rounding, and a zero mask yields 0.
  // Example: a 5-bit field holding 16 gives (16 x 255 + 15) / 31 = 4095 / 31 = 132.
  uint8_t Expand(uint32_t pixel) const {
    if (!Mask)
      return 0;
    return static_cast<uint8_t>((uint64_t((pixel & Mask) >> Shift) * 255 + Max / 2) / Max);
  }
};

class TBmpReader {
public:
  TBmpReader(std::span<const uint8_t> file, const std::string &fileName) : m_File(file), m_FileName(fileName) {}

  TDecodedPicture Read() {
    if (m_File.size() < 2 || m_File[0] != 'B' || m_File[1] != 'M')
      FailPicture(m_FileName, "the file is not a BMP picture");
    // The 14 file-header bytes plus the 4-byte info-header size must be present before either the
    // offset or the size is read.
    if (m_File.size() < FileHeaderSize + 4)
      FailPicture(m_FileName, "the BMP header is truncated");
    const uint32_t offset = Le32(&m_File[10]);
    const uint32_t headerSize = Le32(&m_File[14]);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
      FailPicture(m_FileName, "unknown BMP header size " + std::to_string(headerSize));
    if (m_File.size() < FileHeaderSize + headerSize)
      FailPicture(m_FileName, "the BMP header is truncated");
    ReadInfoHeader(headerSize);
    CheckPictureSize(m_FileName, m_Width, m_Height);
    size_t headerEnd = FileHeaderSize + headerSize;
    // With compression 3 and the 40-byte header, the three masks take the 12 bytes after the
    // header, so the header end, and with it the smallest allowed pixel offset, moves by 12.
    if (m_Compression == 3 && headerSize == 40) // masks follow a plain header
      headerEnd = ReadMasks(headerEnd);
    if (offset < headerEnd)
      FailPicture(m_FileName, "the pixel data offset " + std::to_string(offset) + " points inside the header");
    // For 1, 4 and 8 bits the palette starts right after the header and must end no later than the
    // pixel offset.
    if (m_BitsPerPixel <= 8 && offset < ReadPalette(headerEnd))
      FailPicture(m_FileName, "the palette of " + std::to_string(m_PaletteCount) +
                                  " colours runs into the pixel data at offset " + std::to_string(offset));

    // Rows are padded to whole 32-bit words; for example, width 5 at 24 bits is 120 bits, and (120
    // + 31) / 32 x 4 = 16 bytes a row.
    const int64_t rowBytes = (m_Width * m_BitsPerPixel + 31) / 32 * 4;
    // This is computed in 64 bits. It guarantees every row lies inside the file, which ReadPixels
    // then relies on without further checks.
    const int64_t needed = int64_t(offset) + rowBytes * m_Height;
    if (needed > static_cast<int64_t>(m_File.size()))
      FailPicture(m_FileName, "the file is truncated: its pixels need " + std::to_string(needed) +
                                  " bytes and it has " + std::to_string(m_File.size()));
    return ReadPixels(offset, static_cast<size_t>(rowBytes));
  }

private:
  void ReadInfoHeader(uint32_t headerSize) {
    const uint8_t *header = &m_File[FileHeaderSize];
    if (headerSize == 12) { // OS/2 1.x: 16-bit sizes, 3-byte palette entries
      m_Width = Le16(header + 4);
      m_Height = Le16(header + 6);
      m_BitsPerPixel = Le16(header + 10);
      m_PaletteEntryBytes = 3;
    } else {
      // Both fields are signed 32-bit values, and a negative height is handled just below.
      m_Width = static_cast<int32_t>(Le32(header + 4));
      m_Height = static_cast<int32_t>(Le32(header + 8));
      m_BitsPerPixel = Le16(header + 14);
      m_Compression = Le32(header + 16);
      m_ColorsUsed = Le32(header + 32);
      // Headers of 52 bytes or more carry red, green and blue masks at header offset 40; headers
      // of 56 bytes or more add an alpha mask after them.
      if (headerSize >= 52)
        SetMasks(header + 40, headerSize >= 56);
    }
    // A negative height marks rows stored top first.
    if (m_Height < 0) {
      m_TopDown = true;
      m_Height = -m_Height;
    }
    if (m_Compression == 1 || m_Compression == 2)
      FailPicture(m_FileName, "run-length compressed BMP files are not supported");
    if (m_Compression != 0 && m_Compression != 3)
      FailPicture(m_FileName, "unsupported BMP compression " + std::to_string(m_Compression));
    if (m_BitsPerPixel != 1 && m_BitsPerPixel != 4 && m_BitsPerPixel != 8 && m_BitsPerPixel != 16 &&
        m_BitsPerPixel != 24 && m_BitsPerPixel != 32)
      FailPicture(m_FileName, "unsupported BMP pixel size of " + std::to_string(m_BitsPerPixel) + " bits");
    // Colour masks apply only to 16- and 32-bit pixels.
    if (m_Compression == 3 && m_BitsPerPixel != 16 && m_BitsPerPixel != 32)
      FailPicture(m_FileName, "colour masks need 16 or 32 bits a pixel, not " + std::to_string(m_BitsPerPixel));
  }

  size_t ReadMasks(size_t at) {
    if (m_File.size() < at + 12)
      FailPicture(m_FileName, "the BMP header is truncated");
    SetMasks(&m_File[at], false);
    return at + 12;
  }

  // Red, green, blue and, with alpha, alpha masks, each 32 bits. Masks count only with
  // compression 3; without it the pixel sizes have fixed layouts.
  void SetMasks(const uint8_t *masks, bool alpha) {
    if (m_Compression != 3)
      return;
    m_Red = Mask(Le32(masks));
    m_Green = Mask(Le32(masks + 4));
    m_Blue = Mask(Le32(masks + 8));
    m_Alpha = Mask(alpha ? Le32(masks + 12) : 0);
    m_HasMasks = true;
  }

  TChannelMask Mask(uint32_t mask) const {
    if (!mask)
      return {};
    // The mask is shifted down to its lowest set bit, and a single run of ones then gives max &
    // (max + 1) == 0. For example, 0x03E0 gives shift 5 and max 31, while 0x0500 gives max 5,
    // where 5 & 6 = 4, so it is rejected.
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    if ((max & (max + 1)) != 0)
      FailPicture(m_FileName, "the colour mask " + std::to_string(mask) + " is not one run of bits");
    return {mask, shift, max};
  }

  size_t ReadPalette(size_t at) {
    // A palette may hold at most 2^bits colours, and 0 colours used means the full 2^bits. For
    // example, 4 bits allows 16 entries of 4 bytes each, or 3 bytes each for OS/2 headers.
    const uint32_t most = 1u << m_BitsPerPixel;
    if (m_ColorsUsed > most)
      FailPicture(m_FileName, "the palette of " + std::to_string(m_ColorsUsed) + " colours is longer than " +
                                  std::to_string(most) + " pixels of " + std::to_string(m_BitsPerPixel) +
                                  " bits can use");
    const uint32_t count = m_ColorsUsed ? m_ColorsUsed : most;
    const size_t end = at + size_t(count) * m_PaletteEntryBytes;
    if (end > m_File.size())
      FailPicture(m_FileName, "the file is truncated: its palette of " + std::to_string(count) + " colours is cut");
    // Only the bytes of the counted entries are kept, and m_PaletteCount bounds every index that
    // ReadPixel looks up.
    m_Palette.assign(&m_File[at], &m_File[at] + (end - at));
    m_PaletteCount = count;
    return end;
  }

  TDecodedPicture ReadPixels(size_t offset, size_t rowBytes) {
    TDecodedPicture picture;
    picture.Width = static_cast<int>(m_Width);
    picture.Height = static_cast<int>(m_Height);
    // Plain 32-bit pixels always yield alpha from their fourth byte. Masked 16- or 32-bit pixels
    // yield alpha only with an alpha mask, and 24-bit and palette pixels never do.
    const bool alpha = m_BitsPerPixel == 32 ? (!m_HasMasks || m_Alpha.Mask) : (m_HasMasks && m_Alpha.Mask);
    picture.Channels = alpha ? 4 : 3;
    picture.Pixels.resize(size_t(m_Width) * size_t(m_Height) * picture.Channels);
    bool anyAlpha = false;
    for (int64_t fileRow = 0; fileRow < m_Height; ++fileRow) {
      const uint8_t *in = &m_File[offset + size_t(fileRow) * rowBytes];
      // Files store rows bottom first unless the height was negative, so file row 0 goes to output
      // row Height - 1.
      const int64_t row = m_TopDown ? fileRow : m_Height - 1 - fileRow;
      uint8_t *out = picture.Pixels.data() + size_t(row) * size_t(m_Width) * picture.Channels;
      for (int64_t x = 0; x < m_Width; ++x, out += picture.Channels) {
        ReadPixel(in, x, out, alpha);
        // Tracks whether any alpha byte is nonzero, which tells an unused fourth byte apart from a
        // genuinely transparent picture.
        anyAlpha = anyAlpha || (alpha && out[3] != 0);
      }
    }
    // Plain 32-bit pixels keep their fourth byte for alpha; writers that leave it zero mean
    // an opaque picture, not an invisible one.
    if (alpha && !anyAlpha && !m_HasMasks)
      for (size_t i = 3; i < picture.Pixels.size(); i += 4)
        picture.Pixels[i] = 255;
    return picture;
  }

  void ReadPixel(const uint8_t *row, int64_t x, uint8_t *out, bool alpha) const {
    switch (m_BitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      const int64_t bit = x * m_BitsPerPixel;
      // Pixels are packed from the most significant bit. Example: 4 bits at x = 3 gives bit 12,
      // byte 1 and shift 8 - 4 - 4 = 0, so the pixel is the low nibble of byte 1.
      const uint32_t index = (row[bit / 8] >> (8 - m_BitsPerPixel - bit % 8)) & ((1u << m_BitsPerPixel) - 1);
      if (index >= m_PaletteCount)
        FailPicture(m_FileName, "a pixel's colour index " + std::to_string(index) + " is past the palette of " +
                                    std::to_string(m_PaletteCount) + " colours");
      const uint8_t *entry = &m_Palette[size_t(index) * m_PaletteEntryBytes];
      // Palette entries are stored B, G, R with an optional reserved byte; out receives them as R,
      // G, B.
      out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
      return;
    }
    case 16: {
      const uint32_t pixel = Le16(row + x * 2);
      if (m_HasMasks) {
        SplitMasked(pixel, out, alpha);
      } else { // 5 bits each for red, green and blue
        // Without masks a 16-bit pixel holds 5 bits per channel, and its top bit is ignored.
        static constexpr TChannelMask red{0x7C00, 10, 31}, green{0x03E0, 5, 31}, blue{0x001F, 0, 31};
        out[0] = red.Expand(pixel), out[1] = green.Expand(pixel), out[2] = blue.Expand(pixel);
      }
      return;
    }
    // The file stores 24-bit pixels as B, G, R; they leave as R, G, B.
    case 24: out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3]; return;
    case 32: {
      const uint8_t *pixel = row + x * 4;
      if (m_HasMasks) {
        SplitMasked(Le32(pixel), out, alpha);
      } else {
        out[0] = pixel[2], out[1] = pixel[1], out[2] = pixel[0], out[3] = pixel[3];
      }
      return;
    }
    }
  }

  void SplitMasked(uint32_t pixel, uint8_t *out, bool alpha) const {
    out[0] = m_Red.Expand(pixel), out[1] = m_Green.Expand(pixel), out[2] = m_Blue.Expand(pixel);
    if (alpha)
      out[3] = m_Alpha.Expand(pixel);
  }

  std::span<const uint8_t> m_File;
  // This is a reference, so the reader must not outlive the caller's string.
  const std::string &m_FileName;
  int64_t m_Width = 0;
  int64_t m_Height = 0;
  bool m_TopDown = false;
  uint32_t m_BitsPerPixel = 0;
  uint32_t m_Compression = 0;
  uint32_t m_ColorsUsed = 0;
  // 4 bytes for Windows palettes; ReadInfoHeader sets 3 for OS/2 headers.
  size_t m_PaletteEntryBytes = 4;
  std::vector<uint8_t> m_Palette;
  uint32_t m_PaletteCount = 0;
  bool m_HasMasks = false;
  TChannelMask m_Red, m_Green, m_Blue, m_Alpha;
};

} // namespace

// The reader is built and used within one expression, so the span and the file-name reference stay
// valid while it reads.
TDecodedPicture DecodeBmp(std::span<const uint8_t> file, const std::string &fileName) {
  return TBmpReader(file, fileName).Read();
}
