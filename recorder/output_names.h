// The output names of a batch of recordings, one a row of values: a pattern such as
// "out/{name}.mp4" with each {NAME} replaced by the row's value of NAME, and {#} by the row's
// number. What the data brings is made safe as one file name; the pattern's own text (its
// folders) is taken as written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// value as one part of a file name: every '/', '\' and control character becomes '_', a
// leading '.' becomes '_' (no "..", no hidden file), an empty value is "_", and a value longer
// than 120 bytes is cut there, at a character's start.
std::string FileNameSafe(std::string_view value);

// The names {NAME} uses in pattern, in order; raises Exception for a '{' without its '}' or
// an empty name.
std::vector<std::string> PatternNames(std::string_view pattern);

// pattern with each {NAME} replaced by FileNameSafe(valueOf(NAME)).
std::string FillPattern(std::string_view pattern, const std::function<std::string(const std::string &)> &valueOf);
