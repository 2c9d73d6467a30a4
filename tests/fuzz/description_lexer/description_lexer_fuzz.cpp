// Feeds arbitrary bytes to the description lexer alone. It must end in the end token or an
// EReadError, never a crash or a hang: every token takes at least one byte, lines only grow and
// never pass the line breaks the text holds, and strings and binary values keep to their limits.
#include "components/description_lexer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  // CR LF counts once, so the breaks are at most the CRs plus the LFs.
  const auto breaks = std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');
  try {
    TDescriptionLexer lexer(text);
    int line = 1;
    for (std::size_t tokens = 0;; ++tokens) {
      const TToken token = lexer.Next();
      if (token.Line < line || token.Line > breaks + 1 || tokens > size)
        std::abort();
      if (token.Text.size() > MaxDescriptionString || token.Bytes.size() > MaxDescriptionBinary)
        std::abort();
      line = token.Line;
      if (token.Kind == TTokenKind::tkEnd)
        break;
    }
  } catch (const EReadError &) {
  }
  return 0;
}
