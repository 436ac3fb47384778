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
    return YString(kTabs + limit - (n < limit ? n : limit));
}

void CheckName(const YString& name) {
    if (name.Length() == 0)
        throw YException(YString(), YTranslate("XML entity cannot have empty name."), YException::kGeneral);
}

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

void YXmlItem::WriteIndented(YTextWriter& writer, const YXmlEntityTable& table, int32 level) const {
    CheckName(name_);
    const YString indent = Tabs(level);
    writer.Write(indent);
    WriteStartTag(writer, table, *this);
    if (children_.count == 0 && text_.Length() == 0) {
        writer.WriteLine("/>");
        return;
    }
    writer.WriteLine(">");
    if (text_.Length() > 0) {
        const YString escaped = YXmlEscape(table, text_);
        const YString textIndent = Tabs(level + 1);
        const int32 n = escaped.Length();
        int32 p = 0;
        while (p < n) {
            writer.Write(textIndent);
            const int32 blank = p + kWrapColumn < n ? escaped.Find(' ', p + kWrapColumn) : -1;
            if (blank < 0) {
                writer.WriteLine(escaped.Mid(p, n - p));
                break;
            }
            writer.WriteLine(escaped.Mid(p, blank - p));
            p = blank + 1;
        }
    }
    const int32 childLevel = level + 1 < kMaxTabs ? level + 1 : kMaxTabs;
    for (int32 i = 0; i < children_.count; ++i)
        children_.items[i]->WriteIndented(writer, table, childLevel);
    YString end(indent);
    end.AppendText("</");
    end.Append(name_);
    end.AppendText(">");
    writer.WriteLine(end);
}

void YXmlItem::WriteCompact(YTextWriter& writer, const YXmlEntityTable& table, int32 depth) const {
    CheckName(name_);
    WriteStartTag(writer, table, *this);
    if (children_.count == 0 && text_.Length() == 0) {
        writer.Write("/>");
        if (depth <= 1)
            writer.WriteLine(YString());
        return;
    }
    writer.Write(">");
    if (text_.Length() > 0)
        writer.Write(YXmlEscape(table, text_));
    for (int32 i = 0; i < children_.count; ++i)
        children_.items[i]->WriteCompact(writer, table, depth + 1);
    YString end("</");
    end.Append(name_);
    end.AppendText(">");
    writer.Write(end);
    if (depth <= 1)
        writer.WriteLine(YString());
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
        throw;
    }
    writer.Flush();
}
