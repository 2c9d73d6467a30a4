/*
 * Holds the process-wide dialog hooks in one function-local static, made on first call.
 */
#include "materials/image_dialogs.h"

TImageDialogs &ImageDialogs() {
  static TImageDialogs dialogs;
  return dialogs;
}
