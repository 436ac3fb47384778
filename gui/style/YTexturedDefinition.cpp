/*
 * Turns the XML description of a textured style into its tables: slicing, colours, adjusted
 * bitmaps, margins and control sizes. ReadDefinition walks the sections and hands each image set
 * to ReadImageSet, which reads the states and loads and recolours their bitmaps. The small readers
 * at the top take an element and a value to fall back on, which is how values pass down. The
 * style's main colours, resize factors and base control sizes have to be set beforehand, because
 * they are applied while reading. BuildMargins and RaiseAllControlSizes derive their results from
 * the filled tables and so run last.
 */
#include <algorithm>
#include <cmath>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/bitmap/YColorConvert.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/window/YRenderer.h"
#include "gui/style/YTexturedStyle.h"
#include "io/YResourceLibrary.h"
#include "io/YXmlItem.h"

// The textured definition: image sets with states and images, whose slicing
// and look values pass down from the set to its states and images.

namespace {

// An attribute that is present but empty counts as 0, while a missing one gives the default. With
// an inherited minw of 12, an empty minw yields 0 and no minw yields 12. The other readers below
// treat both cases as missing.
int64 Integer(const YXmlItem& item, const char* name, int64 defaultValue) {
    const YString text = item.GetAttribute(YString(name), YString());
    if (text.Length() == 0)
        return const_cast<YXmlItem&>(item).HasAttribute(YString(name)) ? 0 : defaultValue;
    return YString::ToInt64(text, 10);
}

double Real(const YXmlItem& item, const char* name, double defaultValue) {
    const YString text = item.GetAttribute(YString(name), YString());
    if (text.Length() == 0)
        return defaultValue;
    return YString::ToDouble(text);
}

YColor Color(const YXmlItem& item, const char* name, YColor defaultValue) {
    const YString text = item.GetAttribute(YString(name), YString());
    return text.Length() == 0 ? defaultValue : YColor::ParseHex(text);
}

uint32 Op(const YXmlItem& item, const char* name, uint32 defaultValue) {
    const YString text = item.GetAttribute(YString(name), YString());
    return text.Length() == 0 ? defaultValue : uint32(YColorOp::Parse(text));
}

uint8 Fill(const YXmlItem& item, const char* name, uint8 defaultValue) {
    const YString text = item.GetAttribute(YString(name), YString());
    return text.Length() == 0 ? defaultValue : uint8(YBitmapFill::Parse(text));
}

using Slicing = YStyleSlicing;

// What s holds on entry serves as the defaults, so calling this on a copy of the parent's values
// is what makes a child inherit them. The uint8 casts keep the low eight bits: 256 is stored as 0.
void ReadSlicing(const YXmlItem& e, Slicing& s) {
    s.minw = int32(Integer(e, "minw", s.minw));
    s.minh = int32(Integer(e, "minh", s.minh));
    s.hcorner = int32(Integer(e, "hcorner", s.hcorner));
    s.vcorner = int32(Integer(e, "vcorner", s.vcorner));
    s.vfill = Fill(e, "vfill", s.vfill);
    s.hfill = Fill(e, "hfill", s.hfill);
    s.fill = Fill(e, "fill", s.fill);
    static const char* const kChange[4] = {"changecolortomain0", "changecolortomain1", "changecolortomain2",
                                           "changecolortomain3"};
    for (int32 k = 0; k < 4; ++k)
        s.changecolortomain[k] = uint8(Integer(e, kChange[k], s.changecolortomain[k]));
    s.colorizewithsaturation = uint8(Integer(e, "colorizewithsaturation", s.colorizewithsaturation));
}

// The look values of a state; "Gradient" is the element's own or 16.
void ReadLook(const YXmlItem& e, YStyleStateImage& into, const YStyleStateImage& from) {
    // Each field is read from its counterpart before it is written, so into and from may be the
    // same object, as in the first call of ReadImageSet. The images and the defined mark are not
    // touched.
    into.width = int32(Integer(e, "width", from.width));
    into.height = int32(Integer(e, "height", from.height));
    into.minimalsizebycorners = uint8(Integer(e, "minimalsizebycorners", from.minimalsizebycorners));
    into.cornersize = int32(Integer(e, "cornersize", from.cornersize));
    into.op = Op(e, "op", from.op);
    into.alpha = uint8(Integer(e, "alpha", from.alpha));
    into.color = Color(e, "color", from.color);
    into.rectanglecolor = Color(e, "rectanglecolor", from.rectanglecolor);
    into.rectangleborderx = int32(Integer(e, "rectangleborderx", from.rectangleborderx));
    into.rectanglebordery = int32(Integer(e, "rectanglebordery", from.rectanglebordery));
    into.gradient = int32(Integer(e, "Gradient", 16));
}

// The values given on the set's own element, which its states start from.
struct Defaults {
    YStyleStateImage look;
    Slicing slicing;
};

// The index is the state number used in YStyleImageSet, so both name tables must keep the same
// order. Index 0, the normal state, is the one that has to be present.
const char* const kStateNames[YStyleImageSet::kStates] = {"normal",  "focused",   "hl",      "focusedhl",
                                                          "clicked", "clickedhl", "disabled"};
const char* const kAlphaNames[YStyleImageSet::kStates] = {"normalalpha",  "Focusedalpha",   "HLalpha",
                                                          "FocusedHLalpha", "Clickedalpha", "ClickedHLalpha",
                                                          "Disabledalpha"};

// Drops what an earlier read left in the state, so that a missing element does not keep old
// images.
void EmptyState(YStyleStateImage& state) {
    state.images.Clear();
    state.Reset();
    state.defined = false;
}

// Copies field by field, so a field added to the state or the set has to be added here too, or
// radio buttons that fall back on the check box lose it.
void CopySet(const YStyleImageSet& from, YStyleImageSet& to) {
    for (int32 i = 0; i < YStyleImageSet::kStates; ++i) {
        YStyleStateImage& d = to.states[i];
        const YStyleStateImage& s = from.states[i];
        d.width = s.width;
        d.height = s.height;
        d.minimalsizebycorners = s.minimalsizebycorners;
        d.cornersize = s.cornersize;
        d.op = s.op;
        d.alpha = s.alpha;
        d.color = s.color;
        d.rectanglecolor = s.rectanglecolor;
        d.rectangleborderx = s.rectangleborderx;
        d.rectanglebordery = s.rectanglebordery;
        d.gradient = s.gradient;
        d.defined = s.defined;
        d.CopyImages(s);
        to.alphas[i] = from.alphas[i];
    }
    to.borderx = from.borderx;
    to.bordery = from.bordery;
    to.contentoffsetx = from.contentoffsetx;
    to.contentoffsety = from.contentoffsety;
}

}  // namespace

YColor YTexturedStyle::RecolorColor(YColor p, int32 mainIndex, uint8 strength, bool withSaturation) {
    YColor target = mainColors_[mainIndex];
    // The main colour's alpha scales the strength: strength 128 gives 128 with alpha 255, but 64
    // with alpha 127. Adding 1 to the alpha lets strength 255 with full alpha stay 255.
    const uint32 a = (uint32(strength) * (uint32(target.alpha) + 1)) >> 8;
    uint8 th, ts, tv;
    YColor::ToHSV(&target, &th, &ts, &tv);
    YColor q = p;
    // With saturation, hue and saturation both come from the main colour and only the brightness,
    // the largest channel, from p. Without it only the hue changes, so a grey pixel, having no
    // saturation, stays grey.
    if (withSaturation) {
        YHSVToRGB(&q, th, ts, std::max(p.red, std::max(p.green, p.blue)));
    } else {
        uint8 ph, ps, pv;
        YColor::ToHSV(&p, &ph, &ps, &pv);
        YHSVToRGB(&q, th, ps, pv);
    }
    // Blends p towards q by a. The weights add up to 255 while the shift divides by 256, so
    // results round down: 200 towards 100 with a at 64 gives 44600 >> 8 = 174. The alpha of p is
    // kept.
    p.red = uint8((p.red * (255 - a) + q.red * a) >> 8);
    p.green = uint8((p.green * (255 - a) + q.green * a) >> 8);
    p.blue = uint8((p.blue * (255 - a) + q.blue * a) >> 8);
    return p;
}

// Recolours the pixels in place and leaves the fourth byte, alpha, alone. The renderer is not told
// here; ReadImageSet does that once after all its changes.
void YTexturedStyle::RecolorImage(YBitmap& bitmap, int32 mainIndex, uint8 strength, bool withSaturation) {
    for (int32 y = 0; y < bitmap.height; ++y) {
        for (int32 x = 0; x < bitmap.width; ++x) {
            uint8* px = bitmap.PixelAt(x, y);
            YColor c{px[0], px[1], px[2], px[3]};
            c = RecolorColor(c, mainIndex, strength, withSaturation);
            px[0] = c.red;
            px[1] = c.green;
            px[2] = c.blue;
        }
    }
}

// Reads one set in three levels: the set's element gives defaults to its states, and each state
// gives its slicing to its images. Adjustments are applied to the loaded pixels themselves, so a
// change of the main colours needs the definition read again.
void YTexturedStyle::ReadImageSet(YXmlItem& e, YStyleImageSet& set) {
    Defaults d;
    ReadLook(e, d.look, d.look);
    ReadSlicing(e, d.slicing);

    for (int32 s = 0; s < YStyleImageSet::kStates; ++s) {
        YStyleStateImage& state = set.states[s];
        YXmlItem* element = s == 0 ? e.GetRequiredSubItem(YString(kStateNames[0]))
                                   : e.FindSubItem(YString(kStateNames[s]));
        if (element == nullptr) {
            EmptyState(state);
        } else {
            // A copy for each state, so that what one state sets does not leak into the next.
            Slicing slicing = d.slicing;
            ReadLook(*element, state, d.look);
            ReadSlicing(*element, slicing);
            state.images.Clear();
            for (int32 c = 0; c < element->ChildCount(); ++c) {
                YXmlItem* imageItem = element->Child(c);
                if (YXmlItem::CompareNames(imageItem->Name(), YString("image")) != 0)
                    continue;
                YStyleImage* image = new YStyleImage();
                // The image joins the list before its bitmap is loaded, so the state already holds
                // it if loading throws.
                state.images.Add(image);
                Slicing own = slicing;
                ReadSlicing(*imageItem, own);
                // Assigns only the slicing part of the image and leaves its bitmap alone.
                static_cast<YStyleSlicing&>(*image) = own;
                // Keeps at least one column between the two corners: hcorner 8 with minw 10 raises
                // minw to 17. The height follows the same rule.
                if (2 * image->hcorner >= image->minw)
                    image->minw = 2 * image->hcorner + 1;
                if (2 * image->vcorner >= image->minh)
                    image->minh = 2 * image->vcorner + 1;
                LoadStyleBitmap(image->bitmap, imageItem->GetRequiredAttribute(YString("id")), false);

                // Remembers whether the pixels were altered. The steps build on each other in a
                // fixed order: contrast and brightness, saturation, then the main colours; another
                // order would give other colours.
                bool changed = false;
                const float contrast = float(Real(*imageItem, "changecontrast", 1.0));
                const float brightness = float(Real(*imageItem, "changebrightness", 0.0));
                // The limits are so small that only the neutral values, contrast 1 and brightness
                // 0, skip the pass.
                if (std::fabs(contrast - 1.0f) >= 1e-20f || std::fabs(brightness) >= 1e-20f) {
                    changed = true;
                    const int32 cc = int32(contrast * 255.0f);
                    const int32 bb = int32(brightness * 255.0f);
                    YBitmap& b = image->bitmap;
                    for (int32 y = 0; y < b.height; ++y)
                        for (int32 x = 0; x < b.width; ++x) {
                            uint8* px = b.PixelAt(x, y);
                            // Contrast spreads the channel around 127, then brightness is added.
                            // With contrast 1.5 (cc 382) and brightness 0.1 (bb 25), 100 becomes
                            // 25 - 40 + 127 = 112, and 200 would be 261 and is clamped to 255.
                            // Without the clamp the cast to uint8 would wrap.
                            for (int32 i = 0; i < 3; ++i)
                                px[i] = uint8(std::clamp(bb + (int32(px[i]) - 127) * cc / 255 + 127, 0, 255));
                        }
                }
                const double shift = Real(*imageItem, "changesaturation", 0.0);
                const double factor = Real(*imageItem, "multiplysaturation", 1.0);
                if (std::fabs(shift) >= 1e-20 || std::fabs(factor - 1.0) >= 1e-20) {
                    changed = true;
                    YBitmap& b = image->bitmap;
                    for (int32 y = 0; y < b.height; ++y)
                        for (int32 x = 0; x < b.width; ++x) {
                            uint8* px = b.PixelAt(x, y);
                            uint8 h, sat, v;
                            YColor::ToHSV(px, &h, &sat, &v);
                            // The shift is in steps of the 0 to 255 saturation, the factor is a
                            // ratio: saturation 100 with factor 1.5 and shift -20 gives 130.
                            const int32 ns = std::clamp(int32(shift) + int32(sat * factor), 0, 255);
                            YHSVToRGB(px, h, uint8(ns), v);
                        }
                }
                // Up to four main colours are applied one after another, each to the result of the
                // one before. The strengths are the image's own, which may differ from those of
                // its state.
                for (int32 k = 0; k < 4; ++k) {
                    if (image->changecolortomain[k] != 0) {
                        changed = true;
                        RecolorImage(image->bitmap, k, image->changecolortomain[k],
                                     image->colorizewithsaturation != 0);
                    }
                }
                // Told once after the last change, and only for altered bitmaps; the renderer may
                // be null.
                if (changed && renderer_ != nullptr)
                    renderer_->BitmapChanged(&image->bitmap);
            }
            // The first image's bitmap overrides the width and height attributes, which therefore
            // count only for a state without images.
            if (state.images.count > 0) {
                state.width = state.images.items[0]->bitmap.width;
                state.height = state.images.items[0]->bitmap.height;
            }
            state.defined = true;
            // The plain colours are recoloured with the state's strengths, not those of an image,
            // so they match the tinted bitmaps also when a state has no image.
            for (int32 k = 0; k < 4; ++k) {
                if (slicing.changecolortomain[k] == 0)
                    continue;
                const bool sat = slicing.colorizewithsaturation != 0;
                state.color = RecolorColor(state.color, k, slicing.changecolortomain[k], sat);
                state.rectanglecolor = RecolorColor(state.rectanglecolor, k, slicing.changecolortomain[k], sat);
            }
        }
        // The alphas are attributes of the set's element, so they are read for states without an
        // element too.
        set.alphas[s] = uint8(Integer(e, kAlphaNames[s], 255));
    }
    set.borderx = int32(Integer(e, "borderx", 0));
    set.bordery = int32(Integer(e, "bordery", 0));
    set.contentoffsetx = int32(Integer(e, "contentoffsetx", 0));
    set.contentoffsety = int32(Integer(e, "contentoffsety", 0));
}

void YTexturedStyle::ReadCaption(YXmlItem& e, YStyleCaption& caption) {
    ReadImageSet(e, caption.set);
    caption.captiontextcolor = Color(e, "captiontextcolor", YColor{255, 255, 255, 255});
    caption.captiontextop = Op(e, "captiontextop", 1);
    const YString font = e.GetAttribute(YString("captionfont"), YString());
    caption.captionfont = font.Length() == 0 ? 0 : int32(YStdFont::Parse(font));
    // The height is scaled and cut to a whole number: 20 with a resizeY_ of 1.5 is stored as 30.
    // If captionimageheight is absent, it starts from that 30 and becomes 45. The border values
    // below stay unscaled.
    caption.captionheight =
        int32(double(YString::ToInt64(e.GetRequiredAttribute(YString("captionheight")), 10)) * resizeY_);
    caption.topborder = int32(Integer(e, "topborder", 0));
    // Scaled again, like the stored height it defaults to.
    caption.captionimageheight = int32(double(Integer(e, "captionimageheight", caption.captionheight)) * resizeY_);
    caption.contenttopborder = int32(Integer(e, "contenttopborder", 0));
    caption.contentbottomborder = int32(Integer(e, "contentbottomborder", 0));
    caption.contentleftborder = int32(Integer(e, "contentleftborder", 0));
    caption.contentrightborder = int32(Integer(e, "contentrightborder", 0));
    caption.captiontextoffset = int32(Integer(e, "captiontextoffset", 0));
    caption.backgroundundercaption = int32(Integer(e, "backgroundundercaption", 0));
    caption.centertext = int32(Integer(e, "centertext", 1));
}

void YTexturedStyle::ReadFrame(YXmlItem& e, YStyleFrameSet& frame) {
    ReadImageSet(*e.GetRequiredSubItem(YString("image")), frame.body);
    static const char* const kCaptions[3] = {"smallcaption", "normalcaption", "largecaption"};
    // The index into captions follows the order of the names, and all three sizes are required.
    for (int32 i = 0; i < 3; ++i)
        ReadCaption(*e.GetRequiredSubItem(YString(kCaptions[i])), frame.captions[i]);
}

// Fills the tables section by section. Apart from the radio button and the parts of the rotator,
// the sections and their image sets are asked for as required items.
void YTexturedStyle::ReadDefinition(YXmlItem& root, YTexturedTables& t) {
    auto sub = [&root](const char* name) { return root.GetRequiredSubItem(YString(name)); };
    auto set = [this](YXmlItem& parent, const char* name, YStyleImageSet& into) {
        ReadImageSet(*parent.GetRequiredSubItem(YString(name)), into);
    };
    ReadFrame(*sub("window"), t.window);
    ReadFrame(*sub("panel"), t.panel);
    ReadFrame(*sub("control"), t.control);
    ReadFrame(*sub("edit"), t.edit);
    ReadFrame(*sub("menu"), t.menu);

    auto buttons = [&](const char* name, YStyleButtonSet& into) {
        YXmlItem& e = *sub(name);
        set(e, "image", into.image);
        into.contentmovex = int32(Integer(e, "contentmovex", 0));
        into.contentmovey = int32(Integer(e, "contentmovey", 0));
    };
    buttons("button", t.button);
    buttons("captionbutton", t.captionbutton);

    auto checks = [&](YXmlItem& e, YStyleCheckSet& into) {
        set(e, "image", into.image);
        set(e, "on", into.on);
        set(e, "off", into.off);
        set(e, "grayed", into.grayed);
    };
    checks(*sub("checkbox"), t.check);
    // A style without its own radio button uses the check box's look, so the check box has to be
    // read before this point.
    if (YXmlItem* radio = root.FindSubItem(YString("radiobutton"))) {
        checks(*radio, t.radio);
    } else {
        CopySet(t.check.image, t.radio.image);
        CopySet(t.check.on, t.radio.on);
        CopySet(t.check.off, t.radio.off);
        CopySet(t.check.grayed, t.radio.grayed);
    }

    auto tracks = [&](const char* name, YStyleTrackSet& into) {
        YXmlItem& e = *sub(name);
        set(e, "image", into.image);
        set(e, "selector", into.selector);
        into.selectoroverlay = int32(Integer(e, "selectoroverlay", 0));
        into.bordersize = int32(Integer(e, "bordersize", 0));
        into.enablevaluebutton = int32(Integer(e, "enablevaluebutton", 0));
        // The value button is required only when it is enabled; otherwise its set is left as it
        // was.
        if (into.enablevaluebutton != 0) {
            set(e, "valuebutton", into.valuebutton);
            YStyleStateImage& normal = into.valuebutton.states[0];
            // Only the first image of the normal state is scaled, and only in width: a minw of 21
            // with a resizeX_ of 1.5 becomes 31.
            if (normal.images.count > 0)
                normal.images.items[0]->minw = int32(double(normal.images.items[0]->minw) * resizeX_);
        }
    };
    tracks("tracker", t.tracker);
    tracks("progressbar", t.progress);

    {
        YXmlItem& e = *sub("rotator");
        // Each of the three parts may be missing, in which case its set keeps what it held before.
        if (YXmlItem* i = e.FindSubItem(YString("image")))
            ReadImageSet(*i, t.rotator.image);
        if (YXmlItem* i = e.FindSubItem(YString("selector")))
            ReadImageSet(*i, t.rotator.selector);
        if (YXmlItem* i = e.FindSubItem(YString("valuebutton")))
            ReadImageSet(*i, t.rotator.valuebutton);
        t.rotator.baseangle = Real(e, "baseangle", 0.785398);
        t.rotator.selectorratio = Real(e, "selectorratio", 0.5);
    }

    auto scrolls = [&](const char* name, YStyleScrollSet& into) {
        YXmlItem& e = *sub(name);
        set(e, "image", into.image);
        set(e, "locator", into.locator);
        into.arrowsize = int32(YString::ToInt64(e.GetRequiredAttribute(YString("arrowsize")), 10));
        // Uses the height found while reading the locator, so it has to follow that call. If the
        // normal state has images, this is the height of the first bitmap.
        into.minimallocator = into.locator.states[0].height;
    };
    scrolls("hscrollbar", t.hscroll);
    scrolls("vscrollbar", t.vscroll);

    auto items = [&](const char* name, YStyleItemSet& into) {
        YXmlItem& e = *sub(name);
        set(e, "image", into.image);
        set(e, "item", into.item);
        set(e, "selecteditem", into.selecteditem);
    };
    items("tabset", t.tabset);
    items("menubar", t.menubar);

    {
        YXmlItem& e = *sub("controlcheckbox");
        LoadStyleBitmap(t.checkIcons.on, e.GetRequiredAttribute(YString("iconon")), false);
        LoadStyleBitmap(t.checkIcons.off, e.GetRequiredAttribute(YString("iconoff")), false);
        LoadStyleBitmap(t.checkIcons.grayed, e.GetRequiredAttribute(YString("icongrayed")), false);
        t.checkIconAlpha = uint8(Integer(e, "alpha", 255));
    }
    auto rows = [&](const char* name, YStyleListSet& into) {
        YXmlItem& e = *sub(name);
        set(e, "selector", into.selector);
        set(e, "selecteditem", into.selecteditem);
    };
    rows("listcontrol", t.listRows);
    // The same "menu" element was read above as a frame; here it supplies the looks of the menu's
    // rows.
    rows("menu", t.menuRows);
    {
        YXmlItem& e = *sub("treecontrol");
        // The colour values are in the order red, green, blue, alpha: the default line is black
        // with alpha 160.
        t.treeLineColor = Color(e, "linecolor", YColor{0, 0, 0, 0xA0});
        t.treeFillColor = Color(e, "fillcolor", YColor{0xC0, 0xC0, 0xC0, 0xC0});
        t.treeCrossInset = int32(Integer(e, "parentcrossoffset", 3));
    }
    {
        YXmlItem& e = *sub("splitter");
        set(e, "vimage", t.splitter.vimage);
        set(e, "himage", t.splitter.himage);
    }
    // Both steps read the image sets filled above, so they have to stay at the end.
    BuildMargins(t);
    RaiseAllControlSizes(t);
}

void YTexturedStyle::BuildMargins(YTexturedTables& t) {
    auto from = [&](int32 type, const YStyleImageSet* set) {
        YStyleMargins& m = t.margins[type];
        // Starts from fresh margins, so a type without a source does not keep those of an earlier
        // definition.
        m = YStyleMargins();
        if (set == nullptr)
            return;
        m.borderx = set->borderx;
        m.bordery = set->bordery;
        m.contentoffsetx = set->contentoffsetx;
        m.contentoffsety = set->contentoffsety;
    };
    using namespace YControlType;
    // The position in this list is the control type, so a new type must be inserted at its own
    // number. Types beyond the end of the list would get a null source and with it default
    // margins. Several types share one set, as with the edit body.
    const YStyleImageSet* sources[kCount] = {
        nullptr,         nullptr,          &t.window.body,        &t.panel.body,     &t.control.body,
        nullptr,         &t.button.image,  &t.captionbutton.image, &t.radio.image,    &t.tracker.image,
        &t.rotator.image, &t.hscroll.image, &t.vscroll.image,      &t.edit.body,      &t.edit.body,
        &t.progress.image, &t.control.body, &t.control.body,       &t.tabset.image,   &t.menu.body,
        &t.menubar.image};
    for (int32 type = 0; type < kCount; ++type)
        from(type, sources[type]);
}

// A state without images answers with its stored size. Otherwise the size is either the largest
// minw and minh, so that 17 by 9 and 12 by 20 give 17 by 20, or that of the last image's bitmap,
// not of the first one whose size ReadImageSet stores.
void YTexturedStyle::GetElementSize(const YStyleStateImage& state, int32& width, int32& height) {
    if (state.images.count == 0) {
        width = state.width;
        height = state.height;
        return;
    }
    if (state.minimalsizebycorners != 0) {
        width = 0;
        height = 0;
        for (const YStyleImage* image : state.images) {
            width = std::max(width, image->minw);
            height = std::max(height, image->minh);
        }
        return;
    }
    const YStyleImage* last = state.images.items[state.images.count - 1];
    width = last->bitmap.width;
    height = last->bitmap.height;
}

// Sizes only grow: a default of 100 by 20 and an element of 64 by 24 give 100 by 24. Nothing is
// reset here, so values from an earlier call remain as lower limits. A type out of range is
// ignored.
void YTexturedStyle::RaiseControlSizes(const YStyleStateImage& element, int32 controlType) {
    if (controlType < 0 || controlType >= YControlType::kCount)
        return;
    int32 w = 0, h = 0;
    GetElementSize(element, w, h);
    Size& def = defaultSizes_[controlType];
    Size& minimal = minimalSizes_[controlType];
    def.x = std::max(def.x, w);
    def.y = std::max(def.y, h);
    minimal.x = std::max(minimal.x, w);
    minimal.y = std::max(minimal.y, h);
}

// Only the normal state counts, so larger images in other states do not raise a control's size.
void YTexturedStyle::RaiseAllControlSizes(YTexturedTables& t) {
    auto raise = [this](int32 type, const YStyleImageSet& set) { RaiseControlSizes(set.states[0], type); };
    using namespace YControlType;
    raise(Panel, t.panel.body);
    raise(Control, t.control.body);
    raise(Edit, t.edit.body);
    raise(Menu, t.menu.body);
    raise(Button, t.button.image);
    raise(CaptionButton, t.captionbutton.image);
    raise(Tracker, t.tracker.image);
    raise(ProgressBar, t.progress.image);
    raise(HScrollBar, t.hscroll.image);
    raise(VScrollBar, t.vscroll.image);
    // Raised twice, by the bar and by its item, so the larger of the two wins in each direction;
    // the menu bar works the same way.
    raise(TabSet, t.tabset.image);
    raise(TabSet, t.tabset.item);
    raise(MenuBar, t.menubar.image);
    raise(MenuBar, t.menubar.item);
}
