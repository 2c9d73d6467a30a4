/*
 * Fits grid counts to a vertex budget and words the warning an object reports when counts are cut;
 * FitGrid picks the counts, GridCutMessage describes what was asked and what is drawn.
 */
#include "objects/geometry_budget.h"

#include <algorithm>
#include <cmath>

TFittedGrid FitGrid(std::int64_t a, std::int64_t b, std::int64_t budget) {
  // Divided, not multiplied: counts up to 2^32 would overflow a product.
  if (a <= 0 || b <= 0 || a <= budget / b)
    return {a, b, false};
  const auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(budget)));
  const std::int64_t smaller = std::min(a, b);
  if (smaller > root)
    return {root, root, true};
  // Example with budget 524288: a = 1000000000, b = 16 gives root 724, 16 stays, the other becomes
  // 524288 / 16 = 32768.
  const std::int64_t larger = budget / smaller;
  return a <= b ? TFittedGrid{a, larger, true} : TFittedGrid{larger, b, true};
}

std::string GridCutMessage(const std::string &object, const char *what, std::int64_t a, std::int64_t b,
                           const TFittedGrid &fitted) {
  return object + ": " + what + " " + std::to_string(a) + " x " + std::to_string(b) +
         " is past the geometry budget of " + std::to_string(MaxObjectVertices) + " vertices; drawn with " +
         std::to_string(fitted.A) + " x " + std::to_string(fitted.B);
}
