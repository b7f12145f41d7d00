// SPDX-License-Identifier: Apache-2.0
#pragma once

// BER-TLV as EMV uses it (EMV Book 3, Annex B): the reader that every EMV
// unit and face reads card data through, and its writer.
//
//   tag     1 to 4 bytes: the first byte's low five bits all set (1F) say
//           that more bytes follow, and so does bit 8 of each later byte;
//           bit 6 of the first byte marks a constructed object, whose value
//           is itself a run of objects
//   length  short form 00..7F, or 81 xx, 82 xx xx, 83 .., 84 .. (the long
//           forms, read even when not minimal: 81 0F); 80 (BER's indefinite
//           form) and 85..FF are refused
//   value   that many bytes
//
// 00 and FF bytes before, between and after objects are filler (Book 3
// allows them) and are skipped; their runs are reported so that a face can
// say where they were.
//
// Failure contract: ReadTlv never throws for any input. It reads as far as
// it can; the objects read before a fault stay in the list, so that a face
// can show them with the fault.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace keymint {

enum class TlvFault : std::uint8_t {
    None,
    TagCut,            // a tag whose "more bytes follow" runs past the end
    TagTooLong,        // a tag of more than 4 bytes
    LengthMissing,     // a tag with nothing after it
    LengthIndefinite,  // 80: BER's indefinite length, which EMV does not use
    LengthForm,        // a first length byte above 84 (see TlvReadOptions)
    LengthCut,         // a long form whose length bytes run past the end
    ValuePastEnd,      // the length says more bytes than remain (in the parent)
    TooDeep,           // constructed objects nested deeper than the limit
};

// How the length field was written, so that writing gives back the bytes read.
enum class TlvLengthForm : std::uint8_t {
    Short,     // one byte, 00..7F
    Long,      // 81..84 and that many bytes, as many as were read
    LoneByte,  // lenient: one byte 85..FF as the length itself
};

struct TlvObject {
    std::uint32_t tag = 0;  // the tag's bytes as one number: 9F02 is 0x9F02
    std::size_t tagBytes = 1;
    bool constructed = false;
    std::size_t offset = 0;  // where the tag begins, from the start of the input
    TlvLengthForm lengthForm = TlvLengthForm::Short;
    std::size_t lengthBytes = 1;  // the length field's size as read
    std::string value;            // the value's bytes; for constructed ones, the children's
    std::vector<TlvObject> children;
};

// A run of 00 or FF filler bytes that the reader skipped.
struct TlvFiller {
    std::size_t offset = 0;
    std::size_t count = 0;
};

struct TlvReadOptions {
    // Some cards send one byte above 127 as the length itself (91 for 145);
    // lenient reading takes a first length byte above 84 so.
    bool lenient = false;
    std::size_t maxDepth = 32;  // constructed levels; one deeper is TooDeep
};

struct TlvReport {
    TlvFault fault = TlvFault::None;
    std::size_t faultOffset = 0;  // where the object at fault begins (its tag's first byte)
    // Which object the fault belongs to (for TagCut and TagTooLong, the tag
    // bytes read so far), and the counts it names.
    std::uint32_t tag = 0;
    // ValuePastEnd: what the length says; LengthForm and LengthCut: the
    // count of length bytes the first one announces; TooDeep: the limit.
    std::size_t says = 0;
    std::size_t remain = 0;  // ValuePastEnd: what remains (in the parent)
    std::vector<TlvFiller> fillers;
};

// Reads bytes into objects (appended to objects). Returns report.fault.
TlvFault ReadTlv(const std::string& bytes, const TlvReadOptions& options,
                 std::vector<TlvObject>& objects, TlvReport& report);

// Reads bytes as ReadTlv does, but hands each top-level object to each (to
// use and drop) in place of keeping a list: a face that writes the objects
// as they come holds one at a time, however many tiny objects the bytes
// hold. Returns report.fault; on a fault, the objects before it have been
// handed on, the one at fault too when it is a constructed object with
// the children read before the fault (as ReadTlv lists them).
TlvFault ReadTlvEach(const std::string& bytes, const TlvReadOptions& options, TlvReport& report,
                     const std::function<void(TlvObject&)>& each);

// Reads the tag that begins at offset and moves offset past it; the tag
// read so far on a fault (TagCut, TagTooLong). Data object lists, whose
// entries are a tag and a one-byte length, read their tags so.
TlvFault ReadTlvTag(const std::string& bytes, std::size_t& offset, std::uint32_t& tag);

// The fault in words, with its place: "at byte 14: tag 9F02 says 6 bytes,
// but 3 remain"; "at byte 0: a length of 5 bytes is not BER". Printable
// ASCII only. Empty for TlvFault::None.
std::string TlvFaultText(const TlvReport& report);

// The filler runs in words: "skipped filler bytes at 0-1, 17" (empty when none).
std::string TlvFillerText(const std::vector<TlvFiller>& fillers);

// The objects as bytes, each tag and length in the form it was read in (a
// length that no longer fits its form is written in the shortest form that
// holds it). A constructed object with children is written from them, one
// without from its value. For objects read without filler, WriteTlv gives
// back the input.
std::string WriteTlv(const std::vector<TlvObject>& objects);

// An object built from a tag and value, its length in the shortest form;
// constructed by the tag's bit 6 (its children are left empty).
TlvObject MakeTlv(std::uint32_t tag, const std::string& value);

// The first object with this tag, depth first through constructed ones;
// nullptr when there is none.
const TlvObject* FindTlv(const std::vector<TlvObject>& objects, std::uint32_t tag);

// "9F02": the tag in upper-case hex, two digits a byte.
std::string TagText(std::uint32_t tag);

}  // namespace keymint
