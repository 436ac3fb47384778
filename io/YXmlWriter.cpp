/*
 * Turns an item tree into XML text, indented or compact. Save writes the header, builds the escape
 * lookup and hands the root to one of the two writers. Each of them gives an open and a close
 * function to WriteTree, which walks the tree with a stack of its own. The lookup stays built
 * while items are written, and the text writer is flushed after success and failure alike.
 */
#include <vector>

#include "core/YEncoding.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YStream.h"
#include "io/YXmlEntities.h"
#include "io/YXmlItem.h"

namespace {

constexpr int32 kMaxTabs = 32;
constexpr int32 kWrapColumn = 60;

YString Tabs(int32 n) {
    static const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    static_assert(sizeof(kTabs) - 1 >= kMaxTabs + 1, "room for a text line below the deepest level");
    const int32 limit = int32(sizeof(kTabs) - 1);
    // Points into the literal so that n tabs remain before its end: for n = 2 the string starts
    // two tabs from the end. An n beyond the literal gives all of it.
    return YString(kTabs + limit - (n < limit ? n : limit));
}

void CheckName(const YString& name) {
    if (name.Length() == 0)
        throw YException(YString(), YTranslate("XML entity cannot have empty name."), YException::kGeneral);
}

// Leaves the tag open: the caller adds the ending that fits, depending on whether the item has
// content.
void WriteStartTag(YTextWriter& writer, const YXmlEntityTable& table, const YXmlItem& item) {
    YString tag("<");
    tag.Append(item.Name());
    for (int32 i = 0; i < item.AttributeCount(); ++i) {
        const YAttribute* a = item.Attribute(i);
        tag.AppendText(" ");
        tag.Append(a->name);
        tag.AppendText("=\"");
        tag.Append(YXmlEscape(table, a->value));
        tag.AppendText("\"");
    }
    writer.Write(tag);
}

// Frees the writer's escape lookup however the save ends.
struct LookupScope {
    YXmlEntityTable& table;
    explicit LookupScope(YXmlEntityTable& t) : table(t) { table.BuildLookup(); }
    ~LookupScope() { table.FreeLookup(); }
};

}  // namespace

namespace {

// Writes the items of a tree without recursion, so that no depth can exhaust
// the stack. Open writes an item's start and answers whether it has content
// (and so an end to write after its children); Close writes that end.
template <class Open, class Close>
void WriteTree(const YXmlItem& root, int32 level, int32 (*childLevel)(int32), Open open, Close close) {
    struct Frame {
        const YXmlItem* item;
        int32 level;
        int32 next;
    };
    std::vector<Frame> stack;
    if (open(root, level))
        stack.push_back(Frame{&root, level, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.item->ChildCount()) {
            const YXmlItem* child = top.item->Child(top.next++);
            // Taken from top before the push below, which may move the frames and leave top
            // dangling. next is already advanced, so the walk resumes with the following sibling
            // once the child is closed.
            const int32 below = childLevel(top.level);
            if (open(*child, below))
                stack.push_back(Frame{child, below, 0});
            continue;
        }
        // For a with children b and c, each with text, the calls are open a, open b, close b, open
        // c, close c, close a.
        close(*top.item, top.level);
        stack.pop_back();
    }
}

// Stops at kMaxTabs: 30 gives 31, 31 gives 32 and 32 stays 32, so deeper items share one indent.
int32 IndentBelow(int32 level) { return level + 1 < kMaxTabs ? level + 1 : kMaxTabs; }
int32 DepthBelow(int32 depth) { return depth + 1; }

YString EndTag(const YString& indent, const YString& name) {
    YString end(indent);
    end.AppendText("</");
    end.Append(name);
    end.AppendText(">");
    return end;
}

}  // namespace

void YXmlItem::WriteIndented(YTextWriter& writer, const YXmlEntityTable& table, int32 level) const {
    auto open = [&](const YXmlItem& item, int32 at) {
        CheckName(item.Name());
        writer.Write(Tabs(at));
        WriteStartTag(writer, table, item);
        if (item.ChildCount() == 0 && item.Text().Length() == 0) {
            writer.WriteLine("/>");
            // The tag is complete, so WriteTree must not push this item and later close it.
            return false;
        }
        writer.WriteLine(">");
        if (item.Text().Length() > 0) {
            const YString escaped = YXmlEscape(table, item.Text());
            const YString textIndent = Tabs(at + 1);
            const int32 n = escaped.Length();
            int32 p = 0;
            while (p < n) {
                writer.Write(textIndent);
                // Breaks at the first blank at least kWrapColumn characters on, so a line may run
                // longer but no word is cut. With 130 characters and blanks at 63 and 125, the
                // lines take 0 to 62, 64 to 124 and 126 to 129; the blanks give way to the line
                // breaks.
                const int32 blank = p + kWrapColumn < n ? escaped.Find(' ', p + kWrapColumn) : -1;
                if (blank < 0) {
                    writer.WriteLine(escaped.Mid(p, n - p));
                    break;
                }
                writer.WriteLine(escaped.Mid(p, blank - p));
                p = blank + 1;
            }
        }
        return true;
    };
    auto close = [&](const YXmlItem& item, int32 at) { writer.WriteLine(EndTag(Tabs(at), item.Name())); };
    WriteTree(*this, level, IndentBelow, open, close);
}

void YXmlItem::WriteCompact(YTextWriter& writer, const YXmlEntityTable& table, int32 depth) const {
    auto open = [&](const YXmlItem& item, int32 at) {
        CheckName(item.Name());
        WriteStartTag(writer, table, item);
        if (item.ChildCount() == 0 && item.Text().Length() == 0) {
            writer.Write("/>");
            // Line ends follow only the root (depth 0) and its children (depth 1); anything deeper
            // stays on the line of the child that holds it.
            if (at <= 1)
                writer.WriteLine(YString());
            return false;
        }
        writer.Write(">");
        if (item.Text().Length() > 0)
            writer.Write(YXmlEscape(table, item.Text()));
        return true;
    };
    auto close = [&](const YXmlItem& item, int32 at) {
        writer.Write(EndTag(YString(), item.Name()));
        if (at <= 1)
            writer.WriteLine(YString());
    };
    WriteTree(*this, depth, DepthBelow, open, close);
}

void YXmlItem::Save(YStream& stream, bool compact, const YString& encoding) const {
    YTextWriter writer;
    writer.Open(stream, encoding);
    YString header("<?xml version=\"1.0\" encoding=\"");
    header.Append(encoding);
    header.AppendText("\"?>");
    writer.WriteLine(header);
    YXmlEntityTable table(YXmlEntityPairs, 6);
    try {
        // Lies inside the try, so the lookup is already freed when the handler runs.
        LookupScope lookup(table);
        if (compact)
            WriteCompact(writer, table, 0);
        else
            WriteIndented(writer, table, 0);
    } catch (...) {
        // What was written before the failure still reaches the stream.
        try {
            writer.Flush();
        } catch (...) {
        }
        // The inner handler has ended, so this rethrows the failure of the save and not one from
        // the flush.
        throw;
    }
    writer.Flush();
}
