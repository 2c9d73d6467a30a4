# Turns a text file into a C++ source that returns it: cmake -DINPUT=... -DOUTPUT=...
# -DFUNCTION=... -P embed_text.cmake. The bytes are kept as they are (Windows-1251 included).
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," array "${bytes}")
string(LENGTH "${bytes}" hexLength)
math(EXPR length "${hexLength} / 2")
file(WRITE "${OUTPUT}" "// Made at build time from ${INPUT}.
#include <string_view>

namespace {
constexpr char kText[] = {${array} '\\0'};
} // namespace

std::string_view ${FUNCTION}() { return {kText, ${length}}; }
")
