// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/Tlv.h"

#include <algorithm>
#include <cstdio>

#include "codecs/TextFaults.h"

namespace keymint {
namespace {

// Turns BER-TLV bytes into a tree of objects and writes such a tree back. ReadTlv and ReadTlvEach
// reset the report and run a Reader, whose ReadObject and ReadRun call each other for nested
// values. They work on ranges of the one input string, so offsets count from its start at any
// depth. A fault goes into the shared report and false travels up, while the parents keep the
// children already read. Writing recurses the same way through WriteTlv and WriteOne, led by the
// tag size and length form kept in the objects.
constexpr std::size_t kMaxTagBytes = 4;
constexpr std::size_t kMaxLengthBytes = 4;  // 81..84
constexpr std::size_t kFillerRunsNamed = 10;

// The cast keeps bytes of 80 and above from going negative where char is signed, which would upset
// the comparisons and shifts. The index is not checked here.
unsigned char ByteAt(const std::string& bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// Asked only where a tag could begin, so 00 and FF inside a primitive value stay data.
bool IsFiller(unsigned char byte) { return byte == 0x00 || byte == 0xFF; }

// The bytes that a number of tagBytes bytes writes, most significant first.
std::string NumberBytes(std::uint32_t number, std::size_t count) {
    std::string out(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        // Shifting a 32-bit number by 32 or more is undefined, so places beyond the fourth byte
        // are written as zero.
        out[count - 1 - i] = static_cast<char>(i < 4 ? (number >> (8 * i)) & 0xFF : 0);
    }
    return out;
}

// The fewest bytes that hold number, and 1 for zero: 255 gives 1, 0x9F02 gives 2. The size test
// comes first so that the shift stays below the type's width.
std::size_t BytesOf(std::size_t number) {
    std::size_t count = 1;
    while (count < sizeof(number) && (number >> (8 * count)) != 0) ++count;
    return count;
}

// The tag at i, within bytes[i, end): see ReadTlvTag.
TlvFault ReadTagIn(const std::string& bytes, std::size_t end, std::size_t& i, std::uint32_t& tag) {
    const std::size_t start = i;
    // Read without a check: the caller must have made sure that i is below end.
    tag = ByteAt(bytes, i++);
    bool more = (tag & 0x1F) == 0x1F;
    while (more) {
        if (i >= end) return TlvFault::TagCut;
        // For 9F 81 82 83 04 the fourth byte still announces another, so the fifth is refused
        // unread and tag holds 9F818283. The limit also keeps the shift below from pushing bytes
        // out of the 32 bits.
        if (i - start >= kMaxTagBytes) return TlvFault::TagTooLong;
        const unsigned char byte = ByteAt(bytes, i++);
        tag = (tag << 8) | byte;
        more = (byte & 0x80) != 0;
    }
    return TlvFault::None;
}

// Reads the objects of bytes[begin, end) at one level. Records filler runs,
// appends whole objects to out and stops at the first fault.
class Reader {
public:
    Reader(const std::string& bytes, const TlvReadOptions& options, TlvReport& report)
        : FBytes(bytes), FOptions(options), FReport(report) {}

    // The top level, each object handed on as it is read.
    bool ReadEach(const std::function<void(TlvObject&)>& each) {
        std::size_t i = 0;
        while (i < FBytes.size()) {
            if (IsFiller(ByteAt(FBytes, i))) {
                SkipFiller(i, FBytes.size());
                continue;
            }
            TlvObject object;
            std::vector<TlvObject> cut;  // a constructed object at fault, as far as read
            if (!ReadObject(i, FBytes.size(), 0, object, cut)) {
                // At most one object is here, the top-level parent: a deeper parent at fault was
                // put among its own parent's children.
                for (TlvObject& parent : cut) each(parent);
                return false;
            }
            // Worked out before the callback runs, since that gets a mutable object and may change
            // or move out its value.
            i = object.offset + object.tagBytes + object.lengthBytes + object.value.size();
            each(object);
        }
        return true;
    }

    // Serves the top level and nested values alike. end is the end of the parent's value, so a
    // child cannot reach into what follows its parent.
    bool ReadRun(std::size_t begin, std::size_t end, std::size_t depth,
                 std::vector<TlvObject>& out) {
        std::size_t i = begin;
        while (i < end) {
            if (IsFiller(ByteAt(FBytes, i))) {
                SkipFiller(i, end);
                continue;
            }
            TlvObject object;
            // The object is not added here: a primitive one at fault is dropped, and a constructed
            // one with a fault among its children was already put in out by ReadObject.
            if (!ReadObject(i, end, depth, object, out)) return false;
            // Must come before the move below, after which the value's size can no longer be
            // relied on.
            i = object.offset + object.tagBytes + object.lengthBytes + object.value.size();
            out.push_back(std::move(object));
        }
        return true;
    }

private:
    // References, not copies: the bytes, options and report must outlive the Reader.
    const std::string& FBytes;
    const TlvReadOptions& FOptions;
    TlvReport& FReport;

    void SkipFiller(std::size_t& i, std::size_t end) {
        const std::size_t start = i;
        while (i < end && IsFiller(ByteAt(FBytes, i))) ++i;
        std::vector<TlvFiller>& runs = FReport.fillers;
        // Filler that ends a constructed value and filler right after it are skipped by separate
        // calls but form one run: 5 with count 2, then one more byte at 7, becomes 5 with count 3.
        if (!runs.empty() && runs.back().offset + runs.back().count == start) {
            runs.back().count += i - start;
        } else {
            runs.push_back({start, i - start});
        }
    }

    // Returns false so that callers can record the fault and leave in one statement. It does not
    // touch says and remain, which callers set beforehand.
    bool Fail(TlvFault fault, std::size_t offset, std::uint32_t tag) {
        FReport.fault = fault;
        FReport.faultOffset = offset;
        FReport.tag = tag;
        return false;
    }

    bool ReadTag(std::size_t& i, std::size_t end, TlvObject& object) {
        const std::size_t start = i;
        std::uint32_t tag = 0;
        const TlvFault fault = ReadTagIn(FBytes, end, i, tag);
        if (fault != TlvFault::None) return Fail(fault, start, tag);
        object.tag = tag;
        object.tagBytes = i - start;
        object.constructed = (ByteAt(FBytes, start) & 0x20) != 0;
        return true;
    }

    bool ReadLength(std::size_t& i, std::size_t end, TlvObject& object, std::size_t& length) {
        if (i >= end) return Fail(TlvFault::LengthMissing, object.offset, object.tag);
        const unsigned char first = ByteAt(FBytes, i++);
        if (first < 0x80) {
            object.lengthForm = TlvLengthForm::Short;
            object.lengthBytes = 1;
            length = first;
            return true;
        }
        if (first == 0x80) return Fail(TlvFault::LengthIndefinite, object.offset, object.tag);
        const std::size_t count = first & 0x7F;
        // Tested before any length byte is read, so in lenient mode 91 alone gives a value of 145
        // bytes and i stands at the value's first byte.
        if (count > kMaxLengthBytes) {
            if (!FOptions.lenient) {
                FReport.says = count;
                return Fail(TlvFault::LengthForm, object.offset, object.tag);
            }
            object.lengthForm = TlvLengthForm::LoneByte;
            object.lengthBytes = 1;
            length = first;
            return true;
        }
        if (end - i < count) {
            FReport.says = count;
            return Fail(TlvFault::LengthCut, object.offset, object.tag);
        }
        length = 0;
        // 82 01 2C gives 0x01 << 8 | 0x2C = 300. A padded form such as 81 0F is taken too, and
        // lengthBytes remembers its two bytes for writing.
        for (std::size_t k = 0; k < count; ++k) length = (length << 8) | ByteAt(FBytes, i++);
        object.lengthForm = TlvLengthForm::Long;
        object.lengthBytes = 1 + count;
        return true;
    }

    bool ReadObject(std::size_t start, std::size_t end, std::size_t depth, TlvObject& object,
                    std::vector<TlvObject>& out) {
        std::size_t i = start;
        object.offset = start;
        if (!ReadTag(i, end, object)) return false;
        std::size_t length = 0;
        if (!ReadLength(i, end, object, length)) return false;
        // i is at most end, so the subtraction cannot wrap, whereas i + length could where size_t
        // has 32 bits.
        if (end - i < length) {
            FReport.says = length;
            FReport.remain = end - i;
            return Fail(TlvFault::ValuePastEnd, start, object.tag);
        }
        // Kept for constructed objects too: ReadRun and ReadEach step on by its size, and WriteOne
        // falls back on it when there are no children.
        object.value = FBytes.substr(i, length);
        if (!object.constructed) return true;
        // Bounds the recursion. The top level is depth 0, so with a limit of 32 a constructed
        // object at depth 31 is opened and one at depth 32 is refused.
        if (depth + 1 > FOptions.maxDepth) {
            FReport.says = FOptions.maxDepth;
            return Fail(TlvFault::TooDeep, start, object.tag);
        }
        if (ReadRun(i, i + length, depth + 1, object.children)) return true;
        out.push_back(std::move(object));  // the parent, with the children read before the fault
        return false;
    }
};

// "17" or "0-1"
std::string RunText(const TlvFiller& run) {
    std::string text = std::to_string(run.offset);
    if (run.count > 1) text += "-" + std::to_string(run.offset + run.count - 1);
    return text;
}

// Keeps the form the object was read in while length fits it; otherwise the case breaks out to the
// shortest form below.
std::string LengthBytesFor(const TlvObject& object, std::size_t length) {
    switch (object.lengthForm) {
        case TlvLengthForm::Short:
            if (length < 0x80) return std::string(1, static_cast<char>(length));
            break;
        case TlvLengthForm::Long: {
            const std::size_t count = object.lengthBytes - 1;
            // An object read with 81 0F has count 1, so 15 is written as 81 0F again, while 300
            // needs two bytes and becomes 82 01 2C.
            if (count >= 1 && count <= kMaxLengthBytes && BytesOf(length) <= count) {
                return std::string(1, static_cast<char>(0x80 | count)) +
                       NumberBytes(static_cast<std::uint32_t>(length), count);
            }
            break;
        }
        case TlvLengthForm::LoneByte:
            // Values up to 84 would be read back as a short form, the indefinite form or a long
            // form, so only 85 to FF can stand alone.
            if (length > 0x84 && length <= 0xFF) return std::string(1, static_cast<char>(length));
            break;
    }
    if (length < 0x80) return std::string(1, static_cast<char>(length));
    const std::size_t count = BytesOf(length);
    return std::string(1, static_cast<char>(0x80 | count)) +
           NumberBytes(static_cast<std::uint32_t>(length), count);
}

std::size_t TagBytesOf(std::uint32_t tag) { return BytesOf(tag); }

void WriteOne(const TlvObject& object, std::string& out) {
    // Children win over value: a changed child reaches the output and the parent's length follows,
    // but a change to the value of a parent with children does not. Filler between the children is
    // not written.
    const std::string value =
        object.constructed && !object.children.empty() ? WriteTlv(object.children) : object.value;
    // The larger size wins, so a tagBytes set too small cannot cut off part of the tag.
    out += NumberBytes(object.tag, std::max(object.tagBytes, TagBytesOf(object.tag)));
    out += LengthBytesFor(object, value.size());
    out += value;
}

}  // namespace

TlvFault ReadTlv(const std::string& bytes, const TlvReadOptions& options,
                 std::vector<TlvObject>& objects, TlvReport& report) {
    report = TlvReport{};
    Reader reader(bytes, options, report);
    // The result can be dropped because report.fault already holds it. objects is not cleared
    // first, so new objects follow the ones the caller had.
    reader.ReadRun(0, bytes.size(), 0, objects);
    return report.fault;
}

TlvFault ReadTlvEach(const std::string& bytes, const TlvReadOptions& options, TlvReport& report,
                     const std::function<void(TlvObject&)>& each) {
    report = TlvReport{};
    Reader reader(bytes, options, report);
    reader.ReadEach(each);
    return report.fault;
}

TlvFault ReadTlvTag(const std::string& bytes, std::size_t& offset, std::uint32_t& tag) {
    tag = 0;
    // ReadTagIn reads its first byte unchecked, so the end is tested here; offset then stays where
    // it was.
    if (offset >= bytes.size()) return TlvFault::TagCut;
    return ReadTagIn(bytes, bytes.size(), offset, tag);
}

std::string TlvFaultText(const TlvReport& report) {
    const std::string at = "at byte " + std::to_string(report.faultOffset) + ": ";
    const std::string tag = "tag " + TagText(report.tag);
    switch (report.fault) {
        case TlvFault::None:
            return "";
        case TlvFault::TagCut:
            return at + "tag " + TagText(report.tag) +
                   " says that more tag bytes follow, but the input ends";
        case TlvFault::TagTooLong:
            return at + "a tag of more than 4 bytes (" + TagText(report.tag) + "...)";
        case TlvFault::LengthMissing:
            return at + tag + " has no length";
        case TlvFault::LengthIndefinite:
            return at + tag + ": length 80 is BER's indefinite form, which EMV does not use";
        case TlvFault::LengthForm:
            return at + tag + ": a length of " + std::to_string(report.says) +
                   " bytes is not BER (some cards send one byte above 7F as the length "
                   "itself, 91 for 145)";
        case TlvFault::LengthCut:
            return at + tag + ": its length of " + ByteCount(report.says) + " runs past the end";
        case TlvFault::ValuePastEnd:
            return at + tag + " says " + ByteCount(report.says) + ", but " +
                   std::to_string(report.remain) + " remain";
        case TlvFault::TooDeep:
            return at + tag + ": constructed objects nested deeper than " +
                   std::to_string(report.says) + " levels";
    }
    return "";
}

std::string TlvFillerText(const std::vector<TlvFiller>& fillers) {
    if (fillers.empty()) return "";
    std::string text = "skipped filler bytes at ";
    // Caps the text for inputs full of scattered filler: of 12 runs, ten are named and " and 2
    // more runs" follows.
    const std::size_t named = std::min(fillers.size(), kFillerRunsNamed);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += ", ";
        text += RunText(fillers[i]);
    }
    if (fillers.size() > named) {
        text += " and " + std::to_string(fillers.size() - named) + " more runs";
    }
    return text;
}

std::string WriteTlv(const std::vector<TlvObject>& objects) {
    std::string out;
    for (const TlvObject& object : objects) WriteOne(object, out);
    return out;
}

TlvObject MakeTlv(std::uint32_t tag, const std::string& value) {
    TlvObject object;
    object.tag = tag;
    object.tagBytes = TagBytesOf(tag);
    // Shifts the tag's first byte down to test its bit 6: 9F02 gives 9F, which is primitive; 70 is
    // constructed. The value is not parsed, so WriteTlv writes it as given.
    object.constructed = ((tag >> (8 * (object.tagBytes - 1))) & 0x20) != 0;
    object.value = value;
    if (value.size() < 0x80) {
        object.lengthForm = TlvLengthForm::Short;
        object.lengthBytes = 1;
    } else {
        object.lengthForm = TlvLengthForm::Long;
        object.lengthBytes = 1 + BytesOf(value.size());
    }
    return object;
}

// The pointer leads into the caller's list and holds only until that list changes. A match inside
// an object comes before one in its later siblings.
const TlvObject* FindTlv(const std::vector<TlvObject>& objects, std::uint32_t tag) {
    for (const TlvObject& object : objects) {
        if (object.tag == tag) return &object;
        if (const TlvObject* found = FindTlv(object.children, tag)) return found;
    }
    return nullptr;
}

std::string TagText(std::uint32_t tag) {
    const std::size_t count = TagBytesOf(tag);
    std::string text;
    // Two hex digits and the closing zero that snprintf writes.
    char digits[3];
    for (std::size_t i = count; i-- > 0;) {
        std::snprintf(digits, sizeof digits, "%02X",
                      static_cast<unsigned>((tag >> (8 * i)) & 0xFF));
        text += digits;
    }
    return text;
}

}  // namespace keymint
