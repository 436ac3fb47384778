#pragma once

#include "core/YColor.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YMLParser.h"
#include "io/YXmlItem.h"

class YBitmap;
class YDrawer;
class YStream;
class YSTML;

// Markup text for controls: a document of items (paragraphs of runs, block
// objects, table rows of cells), laid out and drawn through a drawer whose
// style supplies fonts, colours, pictures and metrics by index.

struct YSTMLSize {
    int32 width = 0;
    int32 height = 0;
};

struct YSTMLContext {
    YSTML* document = nullptr;
    YDrawer* drawer = nullptr;
    // Standard font index for runs without their own.
    int32 font = 0;
    // Colour for runs and lines without their own.
    YColor colour{0, 0, 0, 255};
};

// Sizes read from markup are held within this many pixels either way, so
// that sums of sizes stay far from overflowing.
constexpr int32 kSTMLMaxSize = 1 << 24;

// An int64 sum brought back into int32.
inline int32 YSTMLSaturate(int64 v) {
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : int32(v);
}

// The style metric index of a name (ASCII case ignored), 0 for an unknown name.
int32 YSTMLMetricIndex(const YString& name);

// A size given in pixels, percent or as a named style metric.
struct YSTMLItemRef {
    enum : int32 { kPixels = 0, kPercent = 1, kMetric = 2 };
    int32 kind = kPixels;
    int32 value = 0;
    int32 metric = 0;

    bool IsSet() const { return value != 0 || kind == kMetric; }
    static YSTMLItemRef Parse(const YString& text);
    // Pixels and percent scaled by the style; a metric from the style.
    int32 Resolve(YSTMLContext& context, bool vertical) const;
    int32 GetValue(YSTMLContext& context, bool vertical) const;
    int32 ResolveWithin(YSTMLContext& context, int32 available, bool vertical) const;
    int32 Clamp(YSTMLContext& context, int32 minimum, int32 available, bool vertical) const;
};

class YSTMLItem : public YObject {
public:
    int32 height = 0;
    bool invert = false;
    uint8 fillalpha = 0;

    YSTMLItem() {}
    ~YSTMLItem() override {}
    YSTMLItem(const YSTMLItem&) = delete;
    YSTMLItem& operator=(const YSTMLItem&) = delete;

    virtual YSTMLItem* Clone() const { return nullptr; }
    virtual int32 Layout(YSTMLContext& context, int32 width, int32 height) { return 0; }
    virtual int32 MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) { return 0; }
    virtual int32 GetMinimalWidth(YSTMLContext& context) { return 0; }
    virtual int32 GetMinimalHeight(YSTMLContext& context) { return 0; }
    virtual void Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) {}
    virtual bool CanWrap() const { return false; }

protected:
    void CopyItemFields(const YSTMLItem& from) {
        height = from.height;
        invert = from.invert;
        fillalpha = from.fillalpha;
    }
};

// Draws `border` one-pixel outlines and fills the box inside them as the
// item's invert and fillalpha say; returns the inverted flag for the
// item's content.
bool YSTMLDrawFrame(const YSTMLItem& item, YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2,
                    bool inverted, int32 border, uint8 borderAlpha);

class YSTMLContainer : public YSTMLItem {
public:
    YList<YSTMLItem, YItemType::Owned> items;

    YSTMLItem* Clone() const override;
    int32 Layout(YSTMLContext& context, int32 width, int32 height) override;
    int32 MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) override;
    int32 GetMinimalWidth(YSTMLContext& context) override;
    int32 GetMinimalHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;
    bool CanWrap() const override;

protected:
    void CloneChildrenInto(YSTMLContainer& to) const;
    // Children stacked from y1 down, no frame.
    void DrawChildren(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted);
    friend class YSTMLTableCell;
};

class YSTMLTableCell : public YSTMLContainer {
public:
    int32 width = 0;
    YSTMLItemRef widthRef{YSTMLItemRef::kPercent, 0, 0};
    int16 padding = 2;
    uint8 borderalpha = 255;
    int16 border = 0;
    int32 valign = 0;
    bool autosize = false;

    YSTMLItem* Clone() const override;
    int32 Layout(YSTMLContext& context, int32 width, int32 height) override;
    int32 MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) override;
    int32 GetMinimalWidth(YSTMLContext& context) override;
    int32 GetMinimalHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;

    int32 Inset() const { return int32(border) + padding; }
    bool IsPercent() const { return widthRef.kind == YSTMLItemRef::kPercent && !autosize; }
};

class YSTMLTableRow : public YSTMLItem {
public:
    YList<YSTMLTableCell, YItemType::Owned> cells;
    YSTMLItemRef heightRef;
    int16 padding = 0;
    uint8 borderalpha = 255;
    int16 border = 0;
    int16 cellspaces = 0;

    YSTMLItem* Clone() const override;
    int32 Layout(YSTMLContext& context, int32 width, int32 height) override;
    int32 MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) override;
    int32 GetMinimalWidth(YSTMLContext& context) override;
    int32 GetMinimalHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;
    bool CanWrap() const override;

    // Writes the widths of autosize and fixed cells, turns sharing cells into
    // percent cells; returns the sum of the fixed widths.
    int32 ComputeFixedWidths(YSTMLContext& context);
    void DistributeWidths(YSTMLContext& context, int32 available);

private:
    int32 Inset() const { return int32(border) + padding; }
    int32 Spacing() const { return cells.count > 0 ? int32(cellspaces) * (cells.count - 1) : 0; }
};

class YSTMLObject : public YSTMLItem {
public:
    YSTMLItemRef widthRef;
    YSTMLItemRef heightRef;
    int32 align = 0;
    int32 valign = 1;

    int32 Layout(YSTMLContext& context, int32 width, int32 height) override;
    int32 MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) override;
    int32 GetMinimalWidth(YSTMLContext& context) override;
    int32 GetMinimalHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;

    virtual YSTMLSize GetNaturalSize(YSTMLContext& context) { return {1, 1}; }
    virtual void DrawAt(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) = 0;

protected:
    void CopyObjectFields(const YSTMLObject& from);
};

class YSTMLImage : public YSTMLObject {
public:
    enum : int32 { kTable = 0, kStdIcon = 1, kStdBitmap = 2 };
    int32 kind = kTable;
    int32 value = 0;

    YSTMLItem* Clone() const override;
    YSTMLSize GetNaturalSize(YSTMLContext& context) override;
    void DrawAt(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;
    YBitmap* GetBitmap(YSTMLContext& context) const;
};

class YSTMLLine : public YSTMLObject {
public:
    int32 size = 1;
    int32 colour = 1;
    uint8 alpha = 200;
    int32 hspace = 6;
    int32 vspace = 6;

    YSTMLLine() { widthRef = {YSTMLItemRef::kPercent, 100, 0}; }
    YSTMLItem* Clone() const override;
    YSTMLSize GetNaturalSize(YSTMLContext& context) override;
    void DrawAt(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;
};

class YSTMLRectangle : public YSTMLObject {
public:
    YColor colour{255, 0, 0, 255};
    YColor bordercolor{0, 0, 0, 0};

    YSTMLItem* Clone() const override;
    YSTMLSize GetNaturalSize(YSTMLContext& context) override { return {1, 1}; }
    void DrawAt(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;
};

struct YSTMLRun {
    YSTMLObject* object = nullptr;  // owned
    YString text;
    int32 font = -1;
    int32 colour = -1;
    bool inverse = false;

    YSTMLRun() {}
    ~YSTMLRun() { delete object; }
    YSTMLRun(const YSTMLRun&) = delete;
    YSTMLRun& operator=(const YSTMLRun&) = delete;
};

class YSTMLParagraph : public YSTMLItem {
public:
    enum : uint8 { kAlignMask = 0x03, kSingleLine = 0x10 };
    YList<YSTMLRun, YItemType::Owned> runs;
    uint8 flags = 0;

    YSTMLItem* Clone() const override;
    int32 Layout(YSTMLContext& context, int32 width, int32 height) override;
    int32 MeasureAtWidth(YSTMLContext& context, int32 width, int32& usedWidth) override;
    int32 GetMinimalWidth(YSTMLContext& context) override;
    int32 GetMinimalHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) override;
    bool CanWrap() const override { return (flags & kSingleLine) == 0; }

private:
    int32 Measure(YSTMLContext& context, int32 width, int32* usedWidth);
};

struct YSTMLTagSetEntry {
    YString name;
    YList<YAttribute, YItemType::Owned> attributes;
    bool closing = false;
};

struct YSTMLTagSet {
    YString name;
    YList<YSTMLTagSetEntry, YItemType::Owned> entries;
};

struct YSTMLImageSlot {
    enum : int32 { kBitmap = 0, kStdIcon = 1, kStdBitmap = 2 };
    int32 id = -1;
    int32 kind = kBitmap;
    intptr_t value = 0;  // a YBitmap* (not owned) or an index
};

class YSTML : public YSTMLContainer, public YMLParser<YAttribute, YList<YAttribute, YItemType::Owned>> {
public:
    typedef YList<YAttribute, YItemType::Owned> AttributeList;
    static constexpr int32 kImageSlots = 64;
    // Deeper nesting of rows is refused; deeper tag set replays are ignored.
    static constexpr int32 kMaxRowNesting = 100;
    static constexpr int32 kMaxReplayDepth = 32;

    YSTMLImageSlot images[kImageSlots];
    YList<int32> fontStack;
    YList<int32> colourStack;
    int32 inverseDepth = 0;
    YSTMLContainer* currentContainer = nullptr;
    YSTMLParagraph* currentParagraph = nullptr;
    YList<YSTMLTableRow*> openRows;
    uint8 alignment = 0;
    bool singleLine = false;
    YList<YSTMLTagSet, YItemType::Owned> tagSets;
    YSTMLTagSet* definingTagSet = nullptr;

    YSTML() {}
    // Items, frame fields, image table and single line; the parser state
    // starts empty.
    YSTML(const YSTML& other);

    // Registers an image under an id; kind YSTMLImageSlot::k*; throws when
    // all slots are taken.
    void SetImage(int32 id, int32 kind, intptr_t value);
    // The picture stored under id; null when absent.
    YBitmap* LookupImage(YSTMLContext& context, int32 id) const;

    void ParseText(const YString& text);
    // The stream is read as UTF-8.
    void ParseStream(YStream& stream);

    bool OnElement(const YString& name, AttributeList& attributes, bool closing) override;
    bool OnText(const YString& text) override;

    // Entry points for contents: layout and drawing of the whole document.
    void Draw(YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted, int32 font,
              const YColor& colour);
    using YSTMLContainer::Draw;
    int32 MeasureAtWidth(YDrawer& drawer, int32 width, int32* usedWidth, int32 font);
    using YSTMLContainer::MeasureAtWidth;
    int32 GetMinimalWidth(YDrawer& drawer, int32 font);
    using YSTMLContainer::GetMinimalWidth;
    int32 GetMinimalHeight(YDrawer& drawer, int32 font);
    using YSTMLContainer::GetMinimalHeight;
    int32 WidthForHeight(YDrawer& drawer, int32 height, int32 font);

private:
    void ResetParser();
    void Element(const YString& name, const AttributeList& attributes, bool closing);
    void BeginParagraph();
    void EnsureParagraph();
    void Stamp();
    void NewRun();
    void CloseRow(bool list);
    void RefuseDeepRows() const;
    void ReadParagraphAttributes(YSTMLItem& item, const AttributeList& attributes, bool isParagraph);
    YSTMLContext MakeContext(YDrawer& drawer, int32 font, const YColor& colour);
    // Tag sets whose replay is running.
    YList<YSTMLTagSet*> replaying_;
};
