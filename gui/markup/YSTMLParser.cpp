/*
 * Builds the item tree of a document from markup: elements open paragraphs, rows, cells and
 * objects, and text is appended to the last run of the current paragraph. Both parse calls reset
 * the style stacks and the insertion point before reading. New content goes to the current
 * container; this is null between the cells of a row, where content is dropped. Font, colour and
 * inversion are kept apart from the tree and stamped onto each run as it starts. A tag set records
 * elements instead of applying them, and using its name later feeds them through Element again.
 */
#include <algorithm>

#include "core/YEncoding.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YList.h"
#include "gui/markup/YSTML.h"
#include "io/YStream.h"

namespace {

// The lengths must agree first, because the comparison covers just the length of a; otherwise "b"
// would match "border".
bool SameName(const YString& a, const YString& b) {
    return a.Length() == b.Length() && YString::CompareNoCase(a, 0, b, 0, a.Length()) == 0;
}

bool Is(const YString& name, const char* word) { return SameName(name, YString(word)); }

int32 DigitValue(char16 c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than either radix in use, so any other character ends the number.
    return 99;
}

// The leading integer of the text in the radix, 0 when there is none;
// saturates rather than wrapping.
int32 LeadingInteger(const YString& text, int32 radix) {
    // Stops at the first character that is no digit, so "12px" gives 12 and "px" gives 0. A sign
    // is accepted in decimal only, and leading blanks are not skipped.
    int32 i = 0;
    bool negative = false;
    if (radix == 10 && i < text.Length() && (text.CharAt(i) == '-' || text.CharAt(i) == '+')) {
        negative = text.CharAt(i) == '-';
        ++i;
    }
    int64 v = 0;
    for (; i < text.Length() && DigitValue(text.CharAt(i)) < radix; ++i) {
        v = v * radix + DigitValue(text.CharAt(i));
        // Limiting at every digit keeps the next multiplication within 64 bits, however long the
        // text is.
        if (v > 0x7FFFFFFF)
            v = 0x7FFFFFFF;
    }
    return int32(negative ? -v : v);
}

int32 Decimal(const YString& text) { return LeadingInteger(text, 10); }
// Keeps the low 8 bits: "80" gives 128, and so does "180".
uint8 Hex8(const YString& text) { return uint8(LeadingInteger(text, 16)); }
// Out-of-range values stop at the limits instead of wrapping, so "40000" becomes 32767.
int16 Decimal16(const YString& text) { return int16(std::clamp(Decimal(text), -32768, 32767)); }
int32 DecimalSize(const YString& text) { return std::clamp(Decimal(text), -kSTMLMaxSize, kSTMLMaxSize); }

// One table shape serves fonts, colours and alignments; index is the number stored when the
// element's name matches.
struct FontElement {
    const char* name;
    int32 index;
};
const FontElement kFonts[] = {{"b", 1}, {"i", 2}, {"s", 3}, {"l1", 4}, {"l2", 5}, {"l3", 6}, {"l4", 7}, {"normal", 0}};
const FontElement kColours[] = {{"cd", 0}, {"cred", 5}, {"cgreen", 6}, {"cblue", 7}, {"clight", 3}, {"cdark", 4}};
// These numbers are the cases that YSTMLParagraph::Draw switches on, so the two must change
// together.
const FontElement kAlignments[] = {{"left", 0}, {"center", 1}, {"right", 2}, {"justify", 3}};

// Returns -1 for an unknown name; index 0 is a valid hit, so callers test for >= 0.
template <size_t N>
int32 Lookup(const FontElement (&table)[N], const YString& name) {
    for (const FontElement& e : table)
        if (Is(name, e.name))
            return e.index;
    return -1;
}

// The bottom entry is never popped, so surplus closing elements do no harm and Stamp can rely on
// finding a top. A closing element pops whatever is on top: b, i, then a closing b leaves b in
// force.
void PushPop(YList<int32>& stack, int32 index, bool closing) {
    if (closing) {
        if (stack.count > 1)
            stack.SetCount(stack.count - 1);
    } else {
        stack.Add(index);
    }
}

void ReadObjectAttribute(YSTMLObject& object, const YAttribute& a) {
    if (Is(a.name, "width"))
        object.widthRef = YSTMLItemRef::Parse(a.value);
    else if (Is(a.name, "height"))
        object.heightRef = YSTMLItemRef::Parse(a.value);
    else if (Is(a.name, "align"))
        object.align = YHorizontalObjectLayout::Parse(a.value);
    else if (Is(a.name, "valign"))
        object.valign = YVerticalObjectLayout::Parse(a.value);
}

}  // namespace

void YSTML::ResetParser() {
    fontStack.Clear();
    // The -1 at the bottom stands for the default that the drawing context supplies later.
    fontStack.Add(-1);
    colourStack.Clear();
    colourStack.Add(-1);
    inverseDepth = 0;
    currentContainer = this;
    currentParagraph = nullptr;
    definingTagSet = nullptr;
    // Paragraphs are justified until an alignment element says otherwise.
    alignment = 3;
    // Tag sets last for one parse and must be defined again in the next text.
    tagSets.Clear();
    replaying_.Clear();
}

void YSTML::ParseText(const YString& text) {
    ResetParser();
    YStreamReader in(text);
    Parse(in);
}

void YSTML::ParseStream(YStream& stream) {
    ResetParser();
    YTextReader reader;
    reader.Open(stream, "utf-8", 1024);
    // The stream reader is given the address of the text reader, so the latter has to stay alive
    // through Parse.
    YStreamReader in(&reader);
    Parse(in);
}

void YSTML::BeginParagraph() {
    // Needs a current container. The paragraph receives a run at once, because Stamp and OnText
    // use its last run without checking for one.
    YSTMLParagraph* paragraph = new YSTMLParagraph;
    paragraph->flags = uint8((alignment & YSTMLParagraph::kAlignMask) | (singleLine ? YSTMLParagraph::kSingleLine : 0));
    currentContainer->items.Add(paragraph);
    currentParagraph = paragraph;
    paragraph->runs.Add(new YSTMLRun);
    Stamp();
}

void YSTML::EnsureParagraph() {
    if (currentParagraph == nullptr)
        BeginParagraph();
}

// Writes the current style over the last run, whatever it held, so it is meant for a run that has
// no text yet.
void YSTML::Stamp() {
    YSTMLRun& run = *currentParagraph->runs[currentParagraph->runs.count - 1];
    run.font = fontStack[fontStack.count - 1];
    run.colour = colourStack[colourStack.count - 1];
    run.inverse = inverseDepth > 0;
}

void YSTML::NewRun() {
    EnsureParagraph();
    // An empty last run is reused. b followed by cred therefore stamps one run twice instead of
    // leaving an empty one behind.
    if (currentParagraph->runs[currentParagraph->runs.count - 1]->text.Length() > 0)
        currentParagraph->runs.Add(new YSTMLRun);
    Stamp();
}

bool YSTML::OnText(const YString& text) {
    // Between the cells of a row there is no place for text, so it is discarded.
    if (currentContainer == nullptr)
        return false;
    EnsureParagraph();
    YSTMLRun& last = *currentParagraph->runs[currentParagraph->runs.count - 1];
    // Blanks at the start of a paragraph are dropped. Text of blanks alone leaves the run empty,
    // so the next piece is trimmed too. After an image there is a second run, and blanks are kept.
    if (currentParagraph->runs.count == 1 && last.text.Length() == 0) {
        int32 skip = 0;
        while (skip < text.Length() && text.CharAt(skip) <= 32)
            ++skip;
        last.text.Append(text.Mid(skip, text.Length() - skip));
    } else {
        last.text.Append(text);
    }
    return false;
}

void YSTML::ReadParagraphAttributes(YSTMLItem& item, const AttributeList& attributes, bool isParagraph) {
    if (isParagraph) {
        // The cast holds only because callers pass true for paragraphs alone; cells come with
        // false.
        YSTMLParagraph& paragraph = static_cast<YSTMLParagraph&>(item);
        for (const YAttribute* a : attributes)
            if (Is(a->name, "singleline")) {
                // A value of 0 clears the flag, so one paragraph can opt out of the document's
                // singleLine setting.
                if (Decimal(a->value) != 0)
                    paragraph.flags |= YSTMLParagraph::kSingleLine;
                else
                    paragraph.flags &= uint8(~YSTMLParagraph::kSingleLine);
            }
    }
    for (const YAttribute* a : attributes) {
        if (Is(a->name, "invert")) {
            if (Decimal(a->value) != 0)
                item.invert = true;
        } else if (Is(a->name, "fillalpha")) {
            // Read as hexadecimal, so "80" is about half opaque.
            item.fillalpha = Hex8(a->value);
        }
    }
}

// Ends the innermost row (or list item); the enclosing row's last cell, or
// the document, receives what follows.
void YSTML::CloseRow(bool list) {
    if (openRows.count == 0) {
        // A surplus closing li raises an error, while a surplus closing tr is ignored.
        if (list)
            YListDetail::ThrowIndexOutOfRange();
        return;
    }
    openRows.SetCount(openRows.count - 1);
    if (openRows.count == 0) {
        currentContainer = this;
    } else {
        YSTMLTableRow* row = openRows[openRows.count - 1];
        // The cell that held the inner row takes content again. A row without cells has nowhere to
        // put it, so the container becomes null.
        currentContainer = row->cells.count > 0 ? row->cells[row->cells.count - 1] : nullptr;
    }
    // Text after the row starts a new paragraph instead of continuing one from before or inside
    // it.
    currentParagraph = nullptr;
}

// Counts list items as well as table rows, since both are kept in openRows. It runs before the row
// is created, so a refusal leaves the tree as it was.
void YSTML::RefuseDeepRows() const {
    if (openRows.count >= kMaxRowNesting)
        throw YException(YString(), YString("Tables of the markup text are nested too deeply."), 0);
}

bool YSTML::OnElement(const YString& name, AttributeList& attributes, bool closing) {
    Element(name, attributes, closing);
    return false;
}

// The order of the tests matters. tagset comes first so that its closing form is seen while
// recording, then recording takes everything else. Tag sets are looked up last, so a set named
// like a built-in element is never replayed.
void YSTML::Element(const YString& name, const AttributeList& attributes, bool closing) {
    if (Is(name, "tagset")) {
        if (closing) {
            definingTagSet = nullptr;
            return;
        }
        YSTMLTagSet* set = new YSTMLTagSet;
        for (const YAttribute* a : attributes)
            if (Is(a->name, "name"))
                set->name = a->value;
        tagSets.Add(set);
        definingTagSet = set;
        return;
    }
    // While a set is open, elements are stored with copies of their attributes and have no effect
    // yet. Text is not recorded.
    if (definingTagSet != nullptr) {
        YSTMLTagSetEntry* entry = new YSTMLTagSetEntry;
        definingTagSet->entries.Add(entry);
        entry->name = name;
        entry->closing = closing;
        for (const YAttribute* a : attributes)
            entry->attributes.Add(new YAttribute(a->name, a->value));
        return;
    }
    int32 index = Lookup(kFonts, name);
    if (index >= 0) {
        // The stack changes even between cells, so a font chosen there applies to the next cell's
        // first paragraph.
        PushPop(fontStack, index, closing);
        if (currentContainer != nullptr)
            NewRun();
        return;
    }
    index = Lookup(kColours, name);
    if (index >= 0) {
        PushPop(colourStack, index, closing);
        if (currentContainer != nullptr)
            NewRun();
        return;
    }
    if (Is(name, "ci")) {
        // A depth rather than a flag, so after two openings one closing still leaves the text
        // inverse.
        inverseDepth += closing ? -1 : 1;
        if (currentContainer != nullptr)
            NewRun();
        return;
    }
    index = Lookup(kAlignments, name);
    if (index >= 0 || Is(name, "p")) {
        if (closing) {
            currentParagraph = nullptr;
            return;
        }
        // The choice outlasts its paragraph: a plain p after center is centred as well.
        if (index >= 0)
            alignment = uint8(index);
        if (currentContainer != nullptr) {
            BeginParagraph();
            ReadParagraphAttributes(*currentParagraph, attributes, true);
        }
        return;
    }
    if (Is(name, "tr")) {
        if (closing) {
            CloseRow(false);
            return;
        }
        if (currentContainer == nullptr)
            return;
        RefuseDeepRows();
        YSTMLTableRow* row = new YSTMLTableRow;
        currentContainer->items.Add(row);
        openRows.Add(row);
        for (const YAttribute* a : attributes) {
            if (Is(a->name, "height"))
                row->heightRef = YSTMLItemRef::Parse(a->value);
            else if (Is(a->name, "padding"))
                row->padding = Decimal16(a->value);
            else if (Is(a->name, "cellspaces"))
                row->cellspaces = Decimal16(a->value);
            else if (Is(a->name, "border"))
                row->border = Decimal16(a->value);
            else if (Is(a->name, "borderalpha"))
                row->borderalpha = Hex8(a->value);
        }
        // Nothing may land directly in a row, so content is dropped until a td opens a cell.
        currentContainer = nullptr;
        currentParagraph = nullptr;
        return;
    }
    if (Is(name, "td")) {
        if (openRows.count == 0)
            return;
        YSTMLTableRow* row = openRows[openRows.count - 1];
        if (closing) {
            if (row->cells.count > 0) {
                // Closes the cell for content; the row stays open for the next td.
                currentContainer = nullptr;
                currentParagraph = nullptr;
            }
            return;
        }
        YSTMLTableCell* cell = new YSTMLTableCell;
        row->cells.Add(cell);
        for (const YAttribute* a : attributes) {
            if (Is(a->name, "width"))
                cell->widthRef = YSTMLItemRef::Parse(a->value);
            else if (Is(a->name, "valign"))
                cell->valign = YVerticalObjectLayout::Parse(a->value);
            else if (Is(a->name, "padding"))
                cell->padding = Decimal16(a->value);
            else if (Is(a->name, "autosize"))
                cell->autosize = Decimal(a->value) != 0;
            else if (Is(a->name, "border"))
                cell->border = Decimal16(a->value);
            else if (Is(a->name, "borderalpha"))
                cell->borderalpha = Hex8(a->value);
        }
        ReadParagraphAttributes(*cell, attributes, false);
        currentContainer = cell;
        currentParagraph = nullptr;
        return;
    }
    if (Is(name, "img")) {
        if (closing || currentContainer == nullptr)
            return;
        YSTMLImage* image = new YSTMLImage;
        // Makes sure that the last run is empty, so the image does not take over a run that holds
        // text.
        NewRun();
        YSTMLRun& run = *currentParagraph->runs[currentParagraph->runs.count - 1];
        // The blank gives the object exactly one position for the text cursor. It also makes the
        // run count as used, so the NewRun below adds a fresh run for the text that follows.
        run.text = YString::FromChar(' ');
        run.object = image;
        NewRun();
        for (const YAttribute* a : attributes) {
            ReadObjectAttribute(*image, *a);
            if (Is(a->name, "id")) {
                int32 v = 0;
                // Packs up to four characters into one number, the first in the lowest byte: "AB"
                // gives 65 + 66 * 256 = 16961. Shorter ids leave the upper bytes 0.
                for (int32 i = 0; i < 4 && i < a->value.Length(); ++i)
                    v |= int32(uint32(a->value.CharAt(i) & 0xFF) << (8 * i));
                image->kind = YSTMLImage::kTable;
                image->value = v;
            } else if (Is(a->name, "number")) {
                image->kind = YSTMLImage::kTable;
                // Each of id, number, icon and bitmap sets both kind and value, so the last one
                // given decides.
                image->value = Decimal(a->value);
            } else if (Is(a->name, "icon")) {
                image->kind = YSTMLImage::kStdIcon;
                image->value = YStdIcon::Parse(a->value);
            } else if (Is(a->name, "bitmap")) {
                image->kind = YSTMLImage::kStdBitmap;
                image->value = YStdBitmap::Parse(a->value);
            }
        }
        return;
    }
    if (Is(name, "hline")) {
        if (closing || currentContainer == nullptr)
            return;
        YSTMLLine* line = new YSTMLLine;
        // The line is an item of the container itself, not an object within a run, so it stands
        // between paragraphs.
        currentContainer->items.Add(line);
        for (const YAttribute* a : attributes) {
            ReadObjectAttribute(*line, *a);
            if (Is(a->name, "size"))
                line->size = DecimalSize(a->value);
            else if (Is(a->name, "alpha"))
                line->alpha = uint8(Decimal(a->value));
            else if (Is(a->name, "hspace"))
                line->hspace = DecimalSize(a->value);
            else if (Is(a->name, "vspace"))
                line->vspace = DecimalSize(a->value);
            else if (Is(a->name, "color"))
                line->colour = YStdColor::Parse(a->value);
        }
        // Text after the line must start a new paragraph, or it would join the one above.
        currentParagraph = nullptr;
        return;
    }
    if (Is(name, "rectangle")) {
        if (closing || currentContainer == nullptr)
            return;
        YSTMLRectangle* rectangle = new YSTMLRectangle;
        // The current paragraph stays open here, so later text continues in it instead of starting
        // below the rectangle.
        currentContainer->items.Add(rectangle);
        for (const YAttribute* a : attributes) {
            ReadObjectAttribute(*rectangle, *a);
            if (Is(a->name, "color"))
                rectangle->colour = YColor::ParseHex(a->value);
            else if (Is(a->name, "bordercolor"))
                rectangle->bordercolor = YColor::ParseHex(a->value);
        }
        return;
    }
    if (Is(name, "li")) {
        if (closing) {
            CloseRow(true);
            return;
        }
        if (currentContainer == nullptr)
            return;
        // A list item is a table row of two cells: the bullet in the first, the text in the
        // second. Closing it goes through CloseRow like any other row.
        RefuseDeepRows();
        int32 size = 2;
        for (const YAttribute* a : attributes)
            if (Is(a->name, "size"))
                size = Decimal(a->value);
        YSTMLTableRow* row = new YSTMLTableRow;
        currentContainer->items.Add(row);
        openRows.Add(row);
        YSTMLTableCell* bulletCell = new YSTMLTableCell;
        row->cells.Add(bulletCell);
        bulletCell->autosize = true;
        bulletCell->valign = 1;
        YSTMLImage* bullet = new YSTMLImage;
        bulletCell->items.Add(bullet);
        bullet->kind = YSTMLImage::kStdIcon;
        // Sizes other than 1 and 2 use the third bullet.
        bullet->value = size == 1 ? YStdIcon::Bullet1 : size == 2 ? YStdIcon::Bullet2 : YStdIcon::Bullet3;
        YSTMLTableCell* textCell = new YSTMLTableCell;
        row->cells.Add(textCell);
        // As the last cell of the row, it is also the one CloseRow returns to after a nested list
        // or table.
        currentContainer = textCell;
        currentParagraph = nullptr;
        return;
    }
    // A tag set's own use inside its replay is ignored, so a set that names
    // itself, directly or through others, cannot replay without end; long
    // chains of sets stop at a fixed depth.
    if (replaying_.count >= kMaxReplayDepth)
        return;
    // Every set of this name is applied, in the order of definition. A name that matches none has
    // no effect.
    for (int32 s = 0; s < tagSets.count; ++s) {
        YSTMLTagSet* set = tagSets[s];
        if (!SameName(set->name, name))
            continue;
        bool active = false;
        for (int32 k = 0; k < replaying_.count; ++k)
            active = active || replaying_[k] == set;
        if (active)
            continue;
        // Marks the set as active before its elements run, since they may lead back here through
        // Element.
        replaying_.Add(set);
        try {
            if (!closing) {
                for (int32 e = 0; e < set->entries.count; ++e) {
                    const YSTMLTagSetEntry& entry = *set->entries[e];
                    Element(entry.name, entry.attributes, entry.closing);
                }
            } else {
                // Closes in reverse what the set opened: a set of b and cred closes cred first,
                // then b. Entries that were closing elements themselves have nothing to undo.
                for (int32 e = set->entries.count - 1; e >= 0; --e) {
                    const YSTMLTagSetEntry& entry = *set->entries[e];
                    if (!entry.closing)
                        Element(entry.name, AttributeList(), true);
                }
            }
        } catch (...) {
            // Rows nested too deeply throw from inside a replay. The mark must come off then too,
            // or the set would stay active.
            replaying_.SetCount(replaying_.count - 1);
            throw;
        }
        replaying_.SetCount(replaying_.count - 1);
    }
}
