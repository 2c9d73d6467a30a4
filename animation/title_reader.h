// The reader of title files (.title): a scene description in the format the engine reads
// (components/description.h), then, optionally, an animation section that starts on a line
// holding only "animation" and runs to the file's end (animation/animation_section.h).
//
// Fields declared in the section may be used in the object tree as well; the tree, with its
// uses replaced, goes to the description reader unchanged otherwise. Every failure is an
// ETitleError "<file>:<line>:<column>: <what>" (for a fault in the object tree the column is
// that of the line's first character, as the description reader names lines only), or an
// EFieldSetting for a --set the title refuses.
#pragma once

#include "animation/fields.h"
#include "animation/title_animation.h"
#include "components/component.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

struct TTitle {
  std::unique_ptr<TComponent> Root;
  // Declared after Root, so that it goes first: it points into the tree.
  TTitleAnimation Animation;
};

// Where the animation section starts: the offset of its "animation" line, or text.size()
// when there is none.
std::size_t FindAnimationSection(std::string_view text);

// The root's class and every class the tree names must be registered (RegisterEngineClasses
// and the program's own root class).
TTitle ReadTitle(std::string_view text, const std::string &file, std::span<const TFieldSetting> settings = {});
// The same from a file; only a regular file of at most MaxDescriptionSize bytes is read.
TTitle ReadTitleFile(const std::string &fileName, std::span<const TFieldSetting> settings = {});
