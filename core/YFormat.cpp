/*
 * Turns a pattern into its literal text plus a list of insertion positions, then inserts argument
 * texts one by one. Create parses the pattern once and stores the options per placeholder number.
 * An Arg method reads the options of the next number through NextEntry, makes a text and hands it
 * to Bind, which alone advances that number. Arguments must therefore come in the order of the
 * placeholder numbers, not of their places in the pattern. Copies of a handle work on one counted
 * body, so binding through one changes the result of the others.
 */
#include "core/YFormat.h"

#include <memory>

#include "core/YException.h"
#include "core/YPlaceholder.h"

namespace {

const int32 kMaxWidth = 63;
const int32 kMaxPrecision = 99;

// Literal characters are gathered here and appended to the result in blocks,
// so that a long pattern costs few string growths.
class LiteralBuffer {
public:
    explicit LiteralBuffer(YString& target) : target_(target) {}
    // Writes nothing out, so Create must call Flush after the last character or the tail of the
    // pattern is lost.
    ~LiteralBuffer() = default;

    void Put(char16 c) {
        // count_ is below kFlushAt here, because reaching 255 empties the buffer at once.
        chars_[count_++] = c;
        ++position_;
        if (count_ == kFlushAt) Flush();
    }
    void Flush() {
        if (count_ > 0) target_.AppendChars(chars_, count_);
        count_ = 0;
    }
    int32 Position() const { return position_; }

private:
    static const int32 kFlushAt = 255;
    YString& target_;
    char16 chars_[256];
    int32 count_ = 0;
    int32 position_ = 0;
};

}  // namespace

YFormat YFormat::Create(const YString& pattern) {
    // Owns the body until the handle takes it over, so a pattern that throws leaks nothing.
    std::unique_ptr<Body> body(new Body);
    LiteralBuffer literal(body->result);
    const int32 n = pattern.Length();
    int32 i = 0;
    while (i < n) {
        const char16 c = pattern[i];
        if (c == u'{') {
            if (i + 1 >= n) YPlaceholder::ThrowUnterminated();
            if (pattern[i + 1] == u'{') {
                literal.Put(u'{');
                i += 2;
                continue;
            }
            ++i;
            const int32 number = YPlaceholder::ReadIndex(pattern, i);
            if (number + 1 > body->count) body->count = number + 1;
            // Positions count literal characters only: "a{0}b{1}" gives 1 and 2.
            body->occurrences.push_back(Occurrence{number, literal.Position()});
            // Options belong to the number, not to the occurrence: in "{0;02}{0}" both places get
            // width 2.
            Entry& entry = body->entries[number];
            for (;;) {
                if (i >= n) YPlaceholder::ThrowUnterminated();
                // For "{1;02}" the ';' is skipped, '0' becomes the pad and ReadNumber takes the 2
                // as width.
                const char16 option = pattern[i++];
                if (option == u'}') break;
                switch (option) {
                case u' ':
                case u'0': {
                    const int64 width = YPlaceholder::ReadNumber(pattern, i, 2);
                    if (width > kMaxWidth) {
                        throw YException("", YFormat::Create("Placeholder width {0} is out of range (at most 63).")
                                                 .ArgInt64(width)
                                                 .GetResult(),
                                         YException::kInvalidArgument);
                    }
                    entry.pad = static_cast<char>(option);
                    entry.width = static_cast<int8>(width);
                    break;
                }
                case u'.': {
                    const int64 precision = YPlaceholder::ReadNumber(pattern, i, 2);
                    if (precision < 0 || precision > kMaxPrecision) {
                        throw YException("", YFormat::Create("Placeholder precision {0} is out of range (0 to 99).")
                                                 .ArgInt64(precision)
                                                 .GetResult(),
                                         YException::kInvalidArgument);
                    }
                    entry.precision = static_cast<int8>(precision);
                    break;
                }
                case u'+':
                    entry.flags |= 2;
                    break;
                case u'x':
                    entry.flags |= 1;
                    break;
                default:
                    break;  // separators such as ';' and ':' mean nothing
                }
            }
        } else if (c == u'}') {
            // "}c" stands for c; a lone "}" at the very end stands for itself.
            literal.Put(i + 1 < n ? pattern[i + 1] : u'}');
            // At the very end this steps one past n, which the loop condition still stops.
            i += 2;
        } else {
            literal.Put(c);
            ++i;
        }
    }
    literal.Flush();
    return YFormat(body.release());
}

YFormat::YFormat(const YFormat& other) : body_(other.body_) {
    // Relaxed is enough: other's own reference keeps the body alive meanwhile.
    body_->references.fetch_add(1, std::memory_order_relaxed);
}

YFormat& YFormat::operator=(const YFormat& other) {
    // With the same body on both sides, self-assignment included, the count is already right.
    if (body_ != other.body_) {
        other.body_->references.fetch_add(1, std::memory_order_relaxed);
        Release();
        body_ = other.body_;
    }
    return *this;
}

YFormat::~YFormat() { Release(); }

void YFormat::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last handle;
    // acq_rel makes the other handles' writes visible before the delete.
    if (body_->references.fetch_sub(1, std::memory_order_acq_rel) <= 1) delete body_;
}

const YFormat::Entry* YFormat::NextEntry() const {
    // Arguments past the 32nd get these defaults; Bind then finds no occurrence for them.
    static const Entry kUnused;
    const int32 next = body_->next;
    return next >= 0 && next < kMaxPlaceholders ? &body_->entries[next] : &kUnused;
}

YFormat& YFormat::Bind(const YString& text) {
    Body& body = *body_;
    const int32 number = body.next++;
    const int32 length = text.Length();
    std::vector<Occurrence>& occurrences = body.occurrences;
    // With "{0}-{0}" and "ab" the positions are 0 and 1; the first insertion moves the second to
    // 3, giving "ab-ab".
    for (size_t o = 0; o < occurrences.size(); ++o) {
        if (occurrences[o].number != number) continue;
        body.result.Insert(occurrences[o].position, text);
        // Everything later in the pattern moves behind the inserted text.
        for (size_t later = o + 1; later < occurrences.size(); ++later) occurrences[later].position += length;
    }
    return *this;
}

YFormat& YFormat::Arg(const YString& text) { return Bind(text); }

YFormat& YFormat::ArgText(const char* text) { return Bind(YString(text)); }

YFormat& YFormat::ArgWide(const char16* text) { return Bind(YString::FromWide(text)); }

YFormat& YFormat::ArgChar(char16 c) { return Bind(YString::FromChar(c)); }

YFormat& YFormat::ArgInt64(int64 value) {
    const Entry* entry = NextEntry();
    // ArgInt64Radix looks up the same entry again, as only Bind moves on.
    return ArgInt64Radix(value, (entry->flags & 1) ? 16 : 10);
}

YFormat& YFormat::ArgInt64Radix(int64 value, int8 radix) {
    const Entry* entry = NextEntry();
    YString text;
    if ((entry->flags & 2) && value > 0) text = "+";
    text.Append(YString::FromInt64(value, radix, entry->width, static_cast<char16>(static_cast<uint8>(entry->pad))));
    return Bind(text);
}

YFormat& YFormat::ArgUInt64(uint64 value) {
    const Entry* entry = NextEntry();
    return ArgUInt64Radix(value, (entry->flags & 1) ? 16 : 10);
}

YFormat& YFormat::ArgUInt64Radix(uint64 value, int8 radix) {
    const Entry* entry = NextEntry();
    YString text;
    if ((entry->flags & 2) && value != 0) text = "+";
    text.Append(YString::FromUInt64(value, radix, entry->width, static_cast<char16>(static_cast<uint8>(entry->pad))));
    return Bind(text);
}

YFormat& YFormat::ArgDouble(double value) { return ArgDoublePrecision(value, NextEntry()->precision); }

YFormat& YFormat::ArgDoublePrecision(double value, int8 decimals) {
    const Entry* entry = NextEntry();
    YString text;
    // Zero, negative values and positive ones up to 1e-20 get no plus.
    if ((entry->flags & 2) && value - 1e-20 > 0) text = "+";
    // Doubles ignore the entry's pad and width.
    text.Append(YString::FromDouble(value, decimals));
    return Bind(text);
}

YString YFormat::GetResult() const { return body_->result; }
