// Component descriptions: the readable text that a window's components and their property
// values are written to and created from.
//
//   object Form1: TForm1
//     Caption = 'Title '#200#192
//     object GLStage1: TGLStage
//       object Cube1: TCube
//         Position.Coordinates = {0000803F000000000000000000000000}
//         Visible = False
//         Material.Options = [moIgnoreFog]
//         Nodes = <
//           item
//             X = 1.5
//           end>
//         BehavioursData = (1 'TGLBehaviour' 0 'Beh1')
//       end
//     end
//     object Viewer: TGLStageViewer
//       Camera = GLCamera1
//     end
//   end
//
// One "object Name: TClass ... end" block per component ("object TClass" when it has no
// name), its properties first (published ones, then those the object defines itself), then
// the blocks of the components written inside it (TComponent::GetChildren). Value forms: see
// components/valuetext.h; booleans True and False; enumerations and set members by name; binary
// values as hexadecimal between braces; value lists between parentheses; collections as
// "<item ... end item ... end>"; owned sub-objects as dotted paths. Names are case-sensitive.
//
// Reading creates every nested component through the class registry, owned by the root, and
// calls its SetParentComponent with the component whose block encloses it. csLoading and
// csReading are set on the root and on each new component while it is read. References are
// resolved by name once the whole text has been read, among the root and its components;
// then Loaded() runs on the root and on every new component, in the order they were created.
//
// A malformed description raises EReadError "Line <n>: <what was expected or wrong>". Nothing
// is left half-made: every component the reader created is destroyed, newest first, and the
// root's loading flags are cleared (properties already set on an existing root keep their new
// values). Nesting is limited to MaxDescriptionNesting levels, strings to MaxDescriptionString
// bytes, binary values to MaxDescriptionBinary bytes, the whole text to MaxDescriptionSize
// bytes and the components it creates to MaxDescriptionComponents. A property given twice for
// the same object is refused; names longer than 64 characters are cut in messages. Lines end
// with CR, LF or CR LF. An exception raised by a Loaded() is passed on after every other
// component has had its Loaded(); the components then stay.
//
// Reading and writing take time in proportion to the components and references: names are
// found through the owner's index (TComponent::FindComponent).
#pragma once

#include "components/component.h"
#include "components/filer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class EReadError : public EFilerError {
public:
  using EFilerError::EFilerError;
};

inline constexpr int MaxDescriptionNesting = 64;
inline constexpr std::size_t MaxDescriptionString = 1 << 20;
inline constexpr std::size_t MaxDescriptionBinary = 1 << 24;
inline constexpr std::size_t MaxDescriptionSize = std::size_t(1) << 28;
inline constexpr std::size_t MaxDescriptionComponents = 1 << 20;

// The description of root and everything written inside it. Raises EFilerError for what
// cannot be read back: a reference to a component outside the description or without a name.
std::string WriteDescription(TComponent &root);

// Reads a description into an existing root, whose class must be the one the text names.
void ReadDescription(std::string_view text, TComponent &root);

// Creates the root from the class registry (without owner) and reads the description into it.
std::unique_ptr<TComponent> CreateFromDescription(std::string_view text);

// The same from a file. Only a regular file is read: a directory, a pipe or a device is refused
// at once with EFOpenError (platform/file_path.h), as is a file above MaxDescriptionSize.
std::unique_ptr<TComponent> CreateFromDescriptionFile(const std::string &fileName);
