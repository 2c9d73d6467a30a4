// What an object writes and reads by itself, beyond its published properties.
//
// TPersistent::DefineProperties receives a TFiler, which is either the description writer or
// the description reader. The object declares each of its own values once, giving both a
// reader and a writer, and says whether it has anything to write (hasData). Two forms:
//  - a binary property ("Coordinates", "Color"): a block of bytes, written as hexadecimal;
//  - a value-list property: a sequence of integers, numbers, booleans and strings in the
//    description's own encodings, read back in order (extensible collections use it).
// The filer owns nothing it is given; the callbacks run before DefineProperties returns (when
// writing) or when the reader meets the property (when reading).
#pragma once

#include "components/enumeration.h"
#include "platform/exception.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The kind of the next value of a value list.
enum class TValueType : uint8_t { vaNull, vaInteger, vaFloat, vaString, vaBoolean };
constexpr auto EnumNames(TValueType) {
  return MakeEnumNames("vaNull", "vaInteger", "vaFloat", "vaString", "vaBoolean");
}

class TValueWriter {
public:
  virtual ~TValueWriter() = default;
  virtual void WriteInteger(int64_t value) = 0;
  virtual void WriteSingle(float value) = 0;
  virtual void WriteDouble(double value) = 0;
  virtual void WriteBoolean(bool value) = 0;
  // Any bytes: the text of the engine is Windows-1251.
  virtual void WriteString(const std::string &value) = 0;
};

// Reading a value of another type than the next one, or past the end, raises an Exception.
class TValueReader {
public:
  virtual ~TValueReader() = default;
  // vaNull at the end of the list.
  virtual TValueType NextValue() const = 0;
  virtual int64_t ReadInteger() = 0;
  // An integer is accepted where a number is read.
  virtual float ReadSingle() = 0;
  virtual double ReadDouble() = 0;
  virtual bool ReadBoolean() = 0;
  virtual std::string ReadString() = 0;
};

using TBinaryReadProc = std::function<void(std::span<const uint8_t> data)>;
using TBinaryWriteProc = std::function<void(std::vector<uint8_t> &data)>;
using TValuesReadProc = std::function<void(TValueReader &reader)>;
using TValuesWriteProc = std::function<void(TValueWriter &writer)>;

class TFiler {
public:
  virtual ~TFiler() = default;
  // A block of bytes. A reader that is given a block it cannot take raises an Exception,
  // which the description reader reports with the line of the property.
  virtual void DefineBinaryProperty(const std::string &name, const TBinaryReadProc &reader,
                                    const TBinaryWriteProc &writer, bool hasData) = 0;
  // A list of values. The reader must consume the whole list.
  virtual void DefineProperty(const std::string &name, const TValuesReadProc &reader, const TValuesWriteProc &writer,
                              bool hasData) = 0;
};

// Failures of writing, reading or class registration.
class EFilerError : public Exception {
public:
  using Exception::Exception;
};
