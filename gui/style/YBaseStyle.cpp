/*
 * Loads a visual style from a resource pack and serves its icons, bitmaps, fonts, cursors, colours
 * and metrics to controls. The pack holds the definition, and LoadDefinition turns it into tables
 * that the query methods read; replacing the pack or its settings changes nothing they return
 * until that load runs again. Each load fills a fresh resource set and restores the previous state
 * if reading fails. Replaced sets are kept, so pointers handed out earlier stay usable. Colour
 * inversion depends on a control flag that PrepareControl sets, so that call has to precede colour
 * queries for the control.
 */
#include "gui/style/YBaseStyle.h"

#include <algorithm>
#include <memory>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YColorConvert.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/style/YStyleConfigureHook.h"
#include "gui/window/YControl.h"
#include "gui/window/YRenderer_ToWindow.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YResourceLibrary.h"
#include "io/YXmlItem.h"

namespace {

// The cursor's tag in its attachment table: the bytes "Scri".
constexpr int32 kCursorTag = 0x69726353;

[[noreturn]] void ThrowNoResources() {
    throw YException(YString(), YTranslate("Style resources have not been loaded."), 0);
}

YString Name(const char* prefix, const YString& word) { return YString::Concat(YString(prefix), word); }

// An absent attribute and an empty one both give the default, so a definition cannot use empty
// text to mean zero.
int64 Integer(const YXmlItem& item, const YString& name, int64 defaultValue) {
    const YString text = item.GetAttribute(name, YString());
    if (text.Length() == 0)
        return defaultValue;
    return YString::ToInt64(text, 10);
}

double Number(const YXmlItem& item, const YString& name, double defaultValue) {
    const YString text = item.GetAttribute(name, YString());
    if (text.Length() == 0)
        return defaultValue;
    return YString::ToDouble(text);
}

// The fraction is cut off, not rounded: 5 scaled by 1.5 gives 7.
int32 Scaled(int32 value, double factor) { return int32(double(value) * factor); }

int32 ControlTypeOf(const YControl* control) { return control->controltype; }

// Guards the tables indexed by control type where an unknown type should get a default answer
// instead of the exception thrown by Checked.
bool ValidType(int32 type) { return type >= 0 && type < YControlType::kCount; }

// The tables are fixed arrays: an index outside one is refused, not read.
int32 Checked(int32 index, int32 count, const char* table) {
    if (index < 0 || index >= count) {
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString("Invalid index {0} of the style's {1}.")))
                             .ArgInt64(index)
                             .ArgText(table)
                             .GetResult(),
                         YException::kInvalidArgument);
    }
    return index;
}

}  // namespace

// The tables a definition fills in place; copied before a load and put back
// when it fails.
struct YBaseStyle::PlainTables {
    YColor colors[YStdColor::kCount];
    int32 metrics[YStdMetric::kCount];
    float stateAlpha[4];
    YColor mainColors[4];
    YColor iconColor;
    double resizeX, resizeY;
    Size defaultSizes[YControlType::kCount];
    Size minimalSizes[YControlType::kCount];
    ContentRendering contentRendering[YControlType::kCount];

    // Copy and PutBack must cover the same fields. A table that loading changes but that is
    // missing from either one would keep its half-read values after a failed load.
    void Copy(const YBaseStyle& from) {
        std::copy(from.colors_, from.colors_ + YStdColor::kCount, colors);
        std::copy(from.metrics_, from.metrics_ + YStdMetric::kCount, metrics);
        std::copy(from.stateAlpha_, from.stateAlpha_ + 4, stateAlpha);
        std::copy(from.mainColors_, from.mainColors_ + 4, mainColors);
        iconColor = from.iconColor_;
        resizeX = from.resizeX_;
        resizeY = from.resizeY_;
        std::copy(from.defaultSizes_, from.defaultSizes_ + YControlType::kCount, defaultSizes);
        std::copy(from.minimalSizes_, from.minimalSizes_ + YControlType::kCount, minimalSizes);
        std::copy(from.contentRendering_, from.contentRendering_ + YControlType::kCount, contentRendering);
    }
    void PutBack(YBaseStyle& to) const {
        std::copy(colors, colors + YStdColor::kCount, to.colors_);
        std::copy(metrics, metrics + YStdMetric::kCount, to.metrics_);
        std::copy(stateAlpha, stateAlpha + 4, to.stateAlpha_);
        std::copy(mainColors, mainColors + 4, to.mainColors_);
        to.iconColor_ = iconColor;
        to.resizeX_ = resizeX;
        to.resizeY_ = resizeY;
        std::copy(defaultSizes, defaultSizes + YControlType::kCount, to.defaultSizes_);
        std::copy(minimalSizes, minimalSizes + YControlType::kCount, to.minimalSizes_);
        std::copy(contentRendering, contentRendering + YControlType::kCount, to.contentRendering_);
    }
};

YBaseStyle::YBaseStyle() : resources_(new Resources()) {
    // The table pointers must lead to a real resource set from the start, because the query
    // methods and a failed first load both use the set made here.
    PointAt(*resources_);
    for (YColor& c : mainColors_)
        c = YColor{0, 0, 0, 0};
    iconColor_ = YColor{0, 0, 0, 0};
    for (YColor& c : colors_)
        c = YColor{0, 0, 0, 0};
    std::fill(metrics_, metrics_ + YStdMetric::kCount, 0);
    // A factor of 1 leaves colour alpha unchanged.
    std::fill(stateAlpha_, stateAlpha_ + 4, 1.0f);
}

YBaseStyle::~YBaseStyle() {
    // The style owns its pack, whether it was loaded here or handed over through SetResourcePack.
    delete pack_;
    pack_ = nullptr;
}

YResourceLibrary& YBaseStyle::Pack() {
    if (pack_ == nullptr)
        ThrowNoResources();
    return *pack_;
}

// --- Resources ------------------------------------------------------------

void YBaseStyle::SetResourcePack(YResourceLibrary* pack) {
    // Setting the current pack again must do nothing, since the code below would delete it and
    // then keep the dangling pointer. Otherwise the style takes ownership. A null pack is
    // accepted, and the next LoadDefinition then searches for a style file.
    if (pack == pack_)
        return;
    delete pack_;
    pack_ = pack;
}

void YBaseStyle::LoadResources(YStream& stream) {
    // The new pack is read completely before the old one is deleted, so a stream that cannot be
    // read leaves the current pack in place.
    std::unique_ptr<YResourceLibrary> pack(new YResourceLibrary());
    YLoadResourcePackFromStream(*pack, stream);
    delete pack_;
    pack_ = pack.release();
}

void YBaseStyle::SaveResources(YStream& stream) {
    YResourceLibrary& pack = Pack();
    // The whole pack is composed before anything reaches the stream.
    YMemoryStream index;
    pack.SaveCompressed(index, YString("utf-8"));
    YMemoryStream out;
    // The header is three 32-bit words: zero, the length of the compressed index and the size of
    // the raw data. The index and the data follow in that order.
    const uint32 words[3] = {0, uint32(index.GetLength()), uint32(pack.Data().Size())};
    for (uint32 w : words) {
        // The bytes are written lowest first by shifting, so the file is the same on every
        // processor. A length of 300 becomes 2C 01 00 00.
        const uint8 b[4] = {uint8(w), uint8(w >> 8), uint8(w >> 16), uint8(w >> 24)};
        out.Write(b, 4);
    }
    // Writing left the position at the end, so the index is rewound before it is copied; the same
    // is done for the composed output below.
    index.Seek(0, YStream::kBegin);
    YStreamCopyAll(index, out);
    if (pack.Data().Size() > 0)
        out.Write(pack.Data().Data(), int32(pack.Data().Size()));
    out.Seek(0, YStream::kBegin);
    YStreamCopyAll(out, stream);
}

// Settings go into the root of the pack, not into the tables, and take effect at the next
// LoadDefinition. A colour missing from the item keeps the pack's value, while a missing resize
// factor is set back to 1.
void YBaseStyle::LoadSettings(YXmlItem& item) {
    YResourceLibrary& root = Pack();
    for (int32 i = 0; i < 4; ++i) {
        const YString name = YString::Concat(YString("maincolor"), YString::FromInt64(i, 10, 0, u' '));
        // GetCachedAttribute takes no name and relies on the lookup just made by HasAttribute, so
        // no other attribute query may come between the two.
        if (item.HasAttribute(name))
            root.SetAttribute(name, item.GetCachedAttribute());
    }
    root.SetAttribute(YString("ResizeX"), YString::FromDouble(Number(item, YString("ResizeX"), 1.0), 12));
    root.SetAttribute(YString("ResizeY"), YString::FromDouble(Number(item, YString("ResizeY"), 1.0), 12));
}

int32 YNoStyleConfiguration(YBaseStyle*, YControl*, bool) { return 0; }

// Replaceable hook behind Configure. Until another function is assigned, configuring a style does
// nothing and returns 0.
YStyleConfigureFunction YConfigureStyle = &YNoStyleConfiguration;

int32 YBaseStyle::Configure(YControl* parent) { return YConfigureStyle(this, parent, false); }

// The colours come from the pack, but the resize factors come from the members filled by the last
// load. Factors set by LoadSettings are therefore written only once LoadDefinition has run.
void YBaseStyle::SaveSettings(YXmlItem& item) {
    YResourceLibrary& root = Pack();
    for (int32 i = 0; i < 4; ++i) {
        const YString name = YString::Concat(YString("maincolor"), YString::FromInt64(i, 10, 0, u' '));
        item.SetAttribute(name, root.GetRequiredAttribute(name));
    }
    item.SetAttribute(YString("ResizeX"), YString::FromDouble(resizeX_, 12));
    item.SetAttribute(YString("ResizeY"), YString::FromDouble(resizeY_, 12));
}

void YBaseStyle::FindStyleFile(YWindows* owner) {
    // The owner's module comes first and the global instance second; both can be null, which leads
    // to the search in the working folder below.
    YModule* module = owner != nullptr && owner->module != nullptr ? owner->module : YModuleInstance;
    const auto load = [this](YStream& stream) { LoadResources(stream); };
    if (module != nullptr) {
        YLoadStyleResource(*module, load);
        return;
    }
    // Without a module only the working folder is left to look in.
    const YString path = YFile::JoinPath(YFile::GetCurrentDirectory(), YString("ystyle.yrf"));
    if (!YFile::Exists(path))
        throw YException(YString(), YTranslate("No style definition has been found."), 0);
    YFileStream file(path, 1);
    load(file);
    file.Close();
}

// --- Definition -------------------------------------------------------------

void YBaseStyle::PointAt(Resources& resources) {
    // Loading writes and queries read through these same four pointers, so switching them
    // redirects both to another resource set. They do not own what they point to.
    cursors_ = resources.cursors;
    fonts_ = resources.fonts;
    icons_ = resources.icons;
    bitmaps_ = resources.bitmaps;
}

void YBaseStyle::UseWindowRenderer(YWindows* owner) {
    // The renderer is created once. A later call with a different owner changes nothing.
    if (renderer_ != nullptr)
        return;
    renderer_ = new YRenderer_ToWindow(1);
    renderer_->SetOwner(owner);
}

// Reads the pack into the tables so that a failure leaves the earlier style working. The plain
// tables are copied aside, while fonts, icons, bitmaps and cursors are read into a fresh set; an
// exception puts back the copy and the pointers. A pack already present is used as it is, and a
// style file is searched for only when there is none.
void YBaseStyle::LoadDefinition(YWindows* owner) {
    YStyle::LoadDefinition(owner);
    if (pack_ == nullptr)
        FindStyleFile(owner);
    std::unique_ptr<PlainTables> saved(new PlainTables());
    saved->Copy(*this);
    std::unique_ptr<Resources> fresh(new Resources());
    // Room is reserved while nothing has changed yet, so the push_back after a successful read
    // needs no allocation that could throw halfway through the switch.
    retired_.reserve(retired_.size() + 1);
    PointAt(*fresh);
    try {
        ReadBaseDefinition(Pack());
        ReadOwnDefinition();
    } catch (...) {
        saved->PutBack(*this);
        PointAt(*resources_);
        throw;
    }
    // The old set is kept instead of freed because controls may still hold pointers to its fonts
    // or pictures. Each successful load adds one set, and they live as long as the style.
    retired_.push_back(std::move(resources_));
    resources_ = std::move(fresh);
    // Runs after the switch and outside the try block, so an exception from here no longer
    // restores the old tables.
    CommitOwnDefinition();
}

// The order matters. The resize factors must be known before sizes, metrics, pictures and fonts,
// which all multiply by them, and the control sizes must exist before LoadMetrics raises those of
// the check box.
void YBaseStyle::ReadBaseDefinition(YResourceLibrary& root) {

    for (int32 i = 0; i < 4; ++i) {
        const YString name = YString::Concat(YString("maincolor"), YString::FromInt64(i, 10, 0, u' '));
        // A missing main colour becomes opaque white; the icon colour below has no such default.
        mainColors_[i] = YColor::ParseHex(root.GetAttribute(name, YString("FFFFFFFF")));
    }
    iconColor_ = YColor::ParseHex(root.GetRequiredAttribute(YString("iconcolor")));
    resizeX_ = Number(root, YString("ResizeX"), 1.0);
    resizeY_ = Number(root, YString("ResizeY"), 1.0);

    LoadControlSizes(root);
    LoadMetrics(root);

    const bool invertIcons = Integer(root, YString("inverticons"), 0) != 0;
    for (int32 i = 0; i < YStdIcon::kCount; ++i) {
        LoadStyleBitmap(icons_[i], Name("icon", YEnumName(YStdIcon::Enum(i))), true);
        if (invertIcons)
            icons_[i].InvertColors();
    }
    const bool invertBitmaps = Integer(root, YString("invertbitmaps"), 0) != 0;
    for (int32 i = 0; i < YStdBitmap::kCount; ++i) {
        LoadStyleBitmap(bitmaps_[i], Name("bitmap", YEnumName(YStdBitmap::Enum(i))), true);
        if (invertBitmaps)
            bitmaps_[i].InvertColors();
    }

    LoadFonts(root);
    // Without a size the normal font draws no text at all: refused, not
    // left to fail silently in every control.
    const YFont& normal = fonts_[YStdFont::Normal];
    if (normal.Height() < 1.0 || normal.lineHeight <= 0)
        throw YException(YString(),
                         YTranslate(YString("The normal font of the style has no usable size: its height must be 1 or more.")),
                         0);
    LoadCursors();
    LoadColors(root);
    LoadContentRendering(root);
}

void YBaseStyle::LoadControlSizes(YXmlItem& root) {
    YXmlItem* defaults = root.GetRequiredSubItem(YString("defaultcontrolsizes"));
    YXmlItem* minimals = root.GetRequiredSubItem(YString("minimalcontrolsizes"));
    const int32 gdx = int32(Integer(*defaults, YString("x"), 12));
    const int32 gdy = int32(Integer(*defaults, YString("y"), 12));
    const int32 gmx = int32(Integer(*minimals, YString("x"), 12));
    const int32 gmy = int32(Integer(*minimals, YString("y"), 12));
    for (int32 type = 0; type < YControlType::kCount; ++type) {
        // Types up to and including Window get empty sizes, and no attributes are looked up for
        // them.
        if (type <= YControlType::Window) {
            defaultSizes_[type] = Size();
            minimalSizes_[type] = Size();
            continue;
        }
        const YString word = YEnumName(YControlType::Enum(type));
        Size minimal;
        minimal.x = int32(Integer(*minimals, YString::Concat(word, YString("x")), gdx));
        minimal.y = int32(Integer(*minimals, YString::Concat(word, YString("y")), gdy));
        Size def;
        def.x = Scaled(int32(Integer(*defaults, YString::Concat(word, YString("x")), std::max(minimal.x, gmx))), resizeX_);
        def.y = Scaled(int32(Integer(*defaults, YString::Concat(word, YString("y")), std::max(minimal.y, gmy))), resizeY_);
        minimalSizes_[type] = minimal;
        // Only the default size has been multiplied by the resize factors; the minimal size is
        // stored as read.
        defaultSizes_[type] = def;
    }
}

void YBaseStyle::LoadMetrics(YXmlItem& root) {
    for (int32 i = 0; i < YStdMetric::kCount; ++i)
        metrics_[i] = int32(Integer(root, YString(YStdMetric::kNames[i]), 0));

    // A check box must have room for its icon. The icon size is in neither scaling list below, so
    // it is compared unscaled: a default width of 12 halved to 6 is raised to 13 by a 13-pixel
    // icon.
    const int32 box = metrics_[YStdMetric::CheckBoxIconSize];
    Size& def = defaultSizes_[YControlType::CheckBox];
    Size& minimal = minimalSizes_[YControlType::CheckBox];
    def.x = std::max(def.x, box);
    def.y = std::max(def.y, box);
    minimal.x = std::max(minimal.x, box);
    minimal.y = std::max(minimal.y, box);

    // Metrics in these two lists are scaled by the horizontal or the vertical factor, and the
    // others keep the value from the definition. A metric must not appear in both lists, or it
    // would be scaled twice.
    static const int32 kByX[] = {YStdMetric::VSplitterSize,     YStdMetric::XSpaceInYContent,
                                 YStdMetric::XBorderInYContent, YStdMetric::WindowBorderSizeX,
                                 YStdMetric::MaxStdIconSizeX,   YStdMetric::MaxStdBitmapSizeX};
    static const int32 kByY[] = {YStdMetric::DefaultListBoxItemHeight, YStdMetric::DefaultTreeItemHeight,
                                 YStdMetric::HSplitterSize, YStdMetric::MaxStdIconSizeY,
                                 YStdMetric::MaxStdBitmapSizeY};
    for (int32 m : kByX)
        metrics_[m] = Scaled(metrics_[m], resizeX_);
    for (int32 m : kByY)
        metrics_[m] = Scaled(metrics_[m], resizeY_);
}

void YBaseStyle::LoadStyleBitmap(YBitmap& bitmap, const YString& id, bool resize) {
    YResourceLibrary& pack = Pack();
    if (pack.Contains(id)) {
        YReadTGAResource(bitmap, pack.FindResource(id));
    } else {
        // A picture missing from the pack becomes a single transparent pixel, so the load
        // continues and callers still get a valid bitmap.
        bitmap.Resize(1, 1);
        bitmap.Fill(YColor{0, 0, 0, 0});
    }
    if (!resize)
        return;
    const double low = std::min(resizeX_, resizeY_);
    const double high = std::max(resizeX_, resizeY_);
    // Moderate enlargement leaves pictures at their original size, which avoids blurring them. A
    // 16 by 16 icon stays as it is at 1.25 and becomes 24 by 24 at 1.5. Once either factor crosses
    // a limit, both are applied: 1.0 by 1.5 gives 16 by 24.
    if (low < 1.0 || high + 1e-50 >= 1.5) {
        // A picture never shrinks to nothing: resampling needs a pixel.
        const int32 w = std::max(1, int32(bitmap.width * resizeX_));
        const int32 h = std::max(1, int32(bitmap.height * resizeY_));
        bitmap.ScaleTo(w, h);
    }
}

void YBaseStyle::LoadFonts(YXmlItem& root) {
    YXmlItem* fonts = root.GetRequiredSubItem(YString("fonts"));
    for (int32 i = 0; i < YStdFont::kCount; ++i)
        LoadFont(fonts_[i], *fonts, i);
}

// Tries the system faces listed in the font's element in order and takes the first that loads; if
// none does, the font stored in the pack under the element's id is used.
void YBaseStyle::LoadFont(YFont& font, YXmlItem& fonts, int32 index) {
    float factor = 1.0f;
    YXmlItem* element = fonts.FindSubItem(YEnumName(YStdFont::Enum(index)));
    if (element == nullptr) {
        // Large4 is the one font a definition may leave out. It is then made from Large3 at three
        // times the size.
        if (index != YStdFont::Large4)
            element = fonts.GetRequiredSubItem(YEnumName(YStdFont::Enum(index)));
        else {
            element = fonts.GetRequiredSubItem(YEnumName(YStdFont::Large3));
            factor = 3.0f;
        }
    }
    const float fx = float(resizeX_);
    const float fy = float(resizeY_);
    float height = float(Number(*element, YString("height"), 12.0)) * factor * fy;
    float width = float(Number(*element, YString("width"), 0.0)) * factor * fx;

    bool loaded = false;
    for (int32 c = 0; c < element->ChildCount() && !loaded; ++c) {
        YXmlItem* face = element->Child(c);
        if (YXmlItem::CompareNames(face->Name(), YString("face")) != 0)
            continue;
        const YString faceName = face->GetAttribute(YString("name"), YString());
        if (faceName.Length() == 0)
            continue;
        YFont::EnsureSystemFonts();
        const bool italic = Integer(*face, YString("italic"), 0) != 0;
        const bool bold = Integer(*face, YString("bold"), 0) != 0;
        try {
            font.LoadSystemFont(faceName, bold, italic, false);
        } catch (const YException&) {
            // A face not available on this system is no error, and the next one in the list gets
            // its turn.
            continue;
        }
        height = float(Number(*face, YString("height"), double(factor * height))) * factor * fy;
        width = float(Number(*face, YString("width"), double(factor * width))) * factor * fx;
        loaded = true;
    }
    if (!loaded) {
        const YString id = element->GetRequiredAttribute(YString("id"));
        YResourceEntry& entry = Pack().FindResource(id);
        // The font keeps a copy of its bytes: the pack may be replaced while
        // the font is still in use.
        font.LoadFromStream(entry.OpenMemory());
        // The stored font gets bold and italic from the font's element, whereas a system face
        // takes them from its own face element.
        font.SetStyle(Integer(*element, YString("bold"), 0) != 0, Integer(*element, YString("italic"), 0) != 0);
    }
    if (height >= 1.0f || width >= 1.0f) {
        // A size the font refuses is retried with the height cut by a tenth, such as 12, 10.8,
        // 9.72, while the width stays the same. The loop gives up once a refused height is below
        // 1, leaving the font without a newly set size; for the normal font, ReadBaseDefinition
        // checks the outcome.
        for (;;) {
            try {
                font.SetSize(height, width);
                break;
            } catch (const YException&) {
                if (height < 1.0f)
                    break;
                height *= 0.9f;
            }
        }
    }
    font.charSpacing = int32(Integer(*element, YString("spacebetweenchars"), 0));
}

void YBaseStyle::LoadCursors() {
    for (int32 i = 0; i < YStdCursor::kCount; ++i) {
        // Cursors have no transparent substitute as icons and bitmaps do. Their images and hot
        // spots are both left unscaled, so they keep matching each other.
        YResourceEntry& entry = Pack().FindResource(Name("cursor", YEnumName(YStdCursor::Enum(i))));
        const YXmlItem& item = *entry.item;
        const int16 hotX = int16(Integer(item, YString("hotx"), 0));
        const int16 hotY = int16(Integer(item, YString("hoty"), 0));
        const uint8 minAlpha = uint8(Integer(item, YString("minalpha"), 50));
        // The image is held by a smart pointer until it has been read, so a damaged picture does
        // not leak it; after that it is passed on to the cursor.
        std::unique_ptr<YBitmap> image(new YBitmap());
        YReadTGAResource(*image, entry);
        YCursor& cursor = cursors_[i];
        cursor.attachments.Clear();
        cursor.SetImage(image.release());
        cursor.hotX = hotX;
        cursor.hotY = hotY;
        cursor.minAlpha = minAlpha;
        // Records which standard cursor this is. It has to come after the Clear above, which would
        // remove it.
        cursor.attachments.Set(kCursorTag, 1, i);
    }
}

void YBaseStyle::LoadColors(YXmlItem& root) {
    YXmlItem* colors = root.GetOrAddSubItem(YString("colors"));
    for (int32 i = 0; i < YStdColor::kCount; ++i)
        colors_[i] = YColor::ParseHex(colors->GetRequiredAttribute(YEnumName(YStdColor::Enum(i))));
    // The order of these four factors is fixed by GetStdColor, which picks them by index from the
    // bits of the draw state.
    stateAlpha_[0] = float(Number(*colors, YString("disabledalpha"), 1.0));
    stateAlpha_[1] = float(Number(*colors, YString("focusedalpha"), 1.0));
    stateAlpha_[2] = float(Number(*colors, YString("highlightedalpha"), 1.0));
    stateAlpha_[3] = float(Number(*colors, YString("clickedalpha"), 1.0));
}

void YBaseStyle::LoadContentRendering(YXmlItem& root) {
    YXmlItem* rendering = root.GetOrAddSubItem(YString("contentrendering"));
    for (int32 type = 0; type < YControlType::kCount; ++type) {
        YXmlItem* item = rendering->GetOrAddSubItem(YEnumName(YControlType::Enum(type)));
        // The default of -1 means that the type makes no choice of its own, and PrepareControl
        // then asks the parent control.
        contentRendering_[type].invert = int8(Integer(*item, YString("invert"), -1));
        contentRendering_[type].textShadowAlpha = uint8(Integer(*item, YString("textshadowalpha"), 100));
    }
}

// --- Table queries ------------------------------------------------------------

YBitmap* YBaseStyle::GetStdIcon(int32 icon, YControl*, uint32) {
    // The pointer belongs to the style and outlives a reload, but it then still shows the picture
    // of the earlier definition. The same holds for the bitmaps, fonts and cursors below.
    return &icons_[Checked(icon, YStdIcon::kCount, "icons")];
}

YBitmap* YBaseStyle::GetStdBitmap(int32 bitmap, YControl*, uint32) {
    return &bitmaps_[Checked(bitmap, YStdBitmap::kCount, "bitmaps")];
}

YFont* YBaseStyle::GetStdFont(int32 font, YControl*, uint32) {
    return &fonts_[Checked(font, YStdFont::kCount, "fonts")];
}

YCursor* YBaseStyle::GetStdCursor(int32 cursor) {
    return &cursors_[Checked(cursor, YStdCursor::kCount, "cursors")];
}

// Without a control the table colour is returned as it is. Otherwise its alpha is reduced by the
// draw state, and the darker and lighter standard colours may be inverted.
YColor YBaseStyle::GetStdColor(int32 color, YControl* control, uint32 drawState) {
    YColor result = colors_[Checked(color, YStdColor::kCount, "colours")];
    if (control == nullptr)
        return result;
    // Bit 1 means enabled, so the disabled factor applies when it is clear. Factors multiply:
    // alpha 200 in state 2, with disabled and focused factors of 0.5 each, becomes 50.
    float factor = (drawState & 1) != 0 ? 1.0f : stateAlpha_[0];
    if ((drawState & 2) != 0)
        factor *= stateAlpha_[1];
    if ((drawState & 4) != 0)
        factor *= stateAlpha_[2];
    if ((drawState & 8) != 0)
        factor *= stateAlpha_[3];
    const float alpha = float(result.alpha) * factor;
    // The factors come from the definition and may be negative or above 1. Converting a float
    // outside the range of uint8 is undefined, so the value is limited first.
    result.alpha = alpha <= 0.0f ? 0 : alpha >= 255.0f ? 255 : uint8(alpha);
    // Inversion happens when exactly one of the two flags is set, so highlighting a control in an
    // inverted area brings back the normal colours. Hue and saturation stay, and a brightness of
    // 200 becomes 55.
    if (color <= YStdColor::Dark &&
        control->HasFlag(YControl::Flag::StyleFlag) != control->HasFlag(YControl::Flag::Highlighted)) {
        uint8 hue, saturation, value;
        YColor::ToHSV(&result, &hue, &saturation, &value);
        YHSVToRGB(&result, hue, saturation, uint8(255 - value));
    }
    return result;
}

int32 YBaseStyle::GetMetric(int32 metric) { return metrics_[Checked(metric, YStdMetric::kCount, "metrics")]; }

uint8 YBaseStyle::GetContentRendering(YControl* control) {
    const int32 type = ControlTypeOf(control);
    // A control type outside the table gets 255 instead of an exception. The control itself must
    // not be null.
    return ValidType(type) ? contentRendering_[type].textShadowAlpha : 255;
}

int32 YBaseStyle::ScaleX(int32 value) { return Scaled(value, resizeX_); }

int32 YBaseStyle::ScaleY(int32 value) { return Scaled(value, resizeY_); }

// Decides whether a control uses inverted colours. The search starts at the control and climbs
// through its parents until a type with an explicit 0 or 1 is found; the flag is set on the
// starting control, not on the one that decided. The control must not be null.
void YBaseStyle::PrepareControl(YControl* control) {
    for (YControl* c = control; c != nullptr; c = c->parent) {
        const int32 type = ControlTypeOf(c);
        const int8 invert = ValidType(type) ? contentRendering_[type].invert : -1;
        if (invert == 0 || invert == 1) {
            control->SetFlag(YControl::Flag::StyleFlag, invert == 1);
            return;
        }
    }
    // No control up to the root made a choice, so the flag is cleared, which also removes a value
    // left by an earlier call.
    control->SetFlag(YControl::Flag::StyleFlag, false);
}

int32 YBaseStyle::GetStyleOption(YControl*, YControlMessage*) { return 0; }

// PrepareControl stores nothing in the style, only a flag in the control, so there is nothing to
// give back here.
void YBaseStyle::ReleaseControl(YControl*) {}

// The mask is left as the caller passed it.
void YBaseStyle::GetWindowShape(YControl*, YAlphaMask&) {}
