/*
 * Matches a pattern against an input in one pass and hands the captured pieces out as numbers,
 * characters or text. Create walks both texts side by side and stores each placeholder's piece in
 * the slot of its number, counting placeholders in found. The extractors then read slots from next
 * upwards while next is below found. Both counters live in the shared body, so taking a value
 * through one copy of the scanner advances the others too.
 */
#include "core/YScan.h"

#include <memory>

#include "core/YPlaceholder.h"

namespace {

// Control characters count as blanks too, since the test is on the code alone.
bool IsBlank(char16 c) { return c <= 32; }

YString Slice(const YString& text, int32 from, int32 to) {
    YString piece;
    for (int32 i = from; i < to; ++i) {
        const char16 c = text[i];
        piece.AppendChars(&c, 1);
    }
    return piece;
}

}  // namespace

YScan YScan::Create(const YString& pattern, const YString& input) {
    // The unique_ptr frees the body if a malformed placeholder throws.
    std::unique_ptr<Body> body(new Body);
    body->input = input;
    const int32 pn = pattern.Length();
    const int32 in = input.Length();
    int32 p = 0;
    int32 q = 0;
    // When the input runs out, later placeholders are neither parsed nor counted.
    while (p < pn && q < in) {
        char16 c = pattern[p];
        if (c == u'{' && p + 1 < pn && pattern[p + 1] == u'{') {
            if (input[q] != u'{') break;
            p += 2;
            ++q;
            continue;
        }
        if (c == u'{') {
            ++p;
            const int32 number = YPlaceholder::ReadIndex(pattern, p);
            // found counts placeholders, not distinct numbers: a repeated number overwrites its
            // slot and still adds one.
            ++body->found;
            Field& field = body->fields[number];
            for (;;) {
                if (p >= pn) YPlaceholder::ThrowUnterminated();
                const char16 option = pattern[p++];
                if (option == u'}') break;
                if (option == u'x') {
                    field.flags |= 1;
                } else if (option == u' ' || option == u'0' || option == u'.') {
                    YPlaceholder::ReadNumber(pattern, p, 2);  // widths mean nothing here
                }
            }
            int32 end = q;
            if (p < pn && !IsBlank(pattern[p])) {
                // With "{0},{1}" and "12,34" the comma ends field 0 at index 2 and is then matched
                // as a literal. In "{0}{1}" the stop character is the second '{' itself.
                const char16 stop = pattern[p];
                while (end < in && input[end] != stop) ++end;
            } else {
                while (end < in && !IsBlank(input[end])) ++end;
            }
            field.text = Slice(input, q, end);
            q = end;
            continue;
        }
        if (c == u'}') {
            // "}c" is matched as the literal c; a lone "}" at the end as itself.
            if (p + 1 < pn) {
                ++p;
                c = pattern[p];
            }
        }
        if (!IsBlank(c)) {
            if (input[q] != c) break;
            ++p;
            ++q;
            continue;
        }
        // The input must hold at least one blank here; then both runs are skipped, whatever their
        // lengths.
        if (!IsBlank(input[q])) break;
        while (p < pn && IsBlank(pattern[p])) ++p;
        while (q < in && IsBlank(input[q])) ++q;
    }
    return YScan(body.release());
}

YScan::YScan(const YScan& other) : body_(other.body_) { body_->references.fetch_add(1, std::memory_order_relaxed); }

YScan& YScan::operator=(const YScan& other) {
    if (body_ != other.body_) {
        other.body_->references.fetch_add(1, std::memory_order_relaxed);
        Release();
        body_ = other.body_;
    }
    return *this;
}

YScan::~YScan() { Release(); }

void YScan::Release() {
    // fetch_sub returns the count before the decrement, so 1 marks the last holder.
    if (body_->references.fetch_sub(1, std::memory_order_acq_rel) <= 1) delete body_;
}

int32 YScan::GetCount() const { return body_->found; }

// Converts the next field. Returns false when no field is left (the caller
// then leaves its destination alone). A field without a digit stores 0 and
// freezes the scanner: a lone "-" is no number.
bool YScan::NextInteger(int64& value) {
    Body& body = *body_;
    // found can exceed the array size when numbers repeat, hence the second bound.
    if (body.next >= body.found || body.next >= kMaxFields) return false;
    const Field& field = body.fields[body.next];
    int32 consumed = 0;
    value = YString::ToInt64(field.text, (field.flags & 1) ? 16 : 10, &consumed);
    const bool negative = field.text.Length() > 0 && field.text[0] == u'-';
    // The sign is not a digit: "-5" consumes 2 and leaves 1, while "-" leaves at most 0.
    if (consumed - (negative ? 1 : 0) <= 0) {
        body.found = body.next;
    } else {
        ++body.next;
    }
    return true;
}

bool YScan::NextFloating(double& value) {
    Body& body = *body_;
    if (body.next >= body.found || body.next >= kMaxFields) return false;
    int32 consumed = 0;
    value = YString::ToDouble(body.fields[body.next].text, &consumed);
    // Nothing consumed ends extraction here, yet true is returned, so the caller still stores the
    // value.
    if (consumed == 0) {
        body.found = body.next;
    } else {
        ++body.next;
    }
    return true;
}

YScan& YScan::NextInt(int32& out) {
    int64 value;
    if (NextInteger(value)) out = static_cast<int32>(value);
    return *this;
}

// A negative field wraps: "-1" stores 4294967295.
YScan& YScan::NextUInt(uint32& out) {
    int64 value;
    if (NextInteger(value)) out = static_cast<uint32>(value);
    return *this;
}

YScan& YScan::NextShort(int16& out) {
    int64 value;
    if (NextInteger(value)) out = static_cast<int16>(value);
    return *this;
}

YScan& YScan::NextUShort(uint16& out) {
    int64 value;
    if (NextInteger(value)) out = static_cast<uint16>(value);
    return *this;
}

// Narrowing keeps the low 8 bits: "300" stores 44.
YScan& YScan::NextByte(uint8& out) {
    int64 value;
    if (NextInteger(value)) out = static_cast<uint8>(value);
    return *this;
}

YScan& YScan::NextSignedByte(int8& out) {
    int64 value;
    if (NextInteger(value)) out = static_cast<int8>(value);
    return *this;
}

YScan& YScan::NextInt64(int64& out) {
    int64 value;
    if (NextInteger(value)) out = value;
    return *this;
}

YScan& YScan::NextFloat(float& out) {
    double value;
    if (NextFloating(value)) out = static_cast<float>(value);
    return *this;
}

YScan& YScan::NextDouble(double& out) {
    double value;
    if (NextFloating(value)) out = value;
    return *this;
}

YScan& YScan::NextChar(char16& out) {
    Body& body = *body_;
    if (body.next >= body.found || body.next >= kMaxFields) return *this;
    const YString& text = body.fields[body.next].text;
    // An empty field gives character 0 and is still used up; it does not stop later extractors.
    out = text.Length() > 0 ? text[0] : char16(0);
    ++body.next;
    return *this;
}
