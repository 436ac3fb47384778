#pragma once

#include "core/YColor.h"
#include "core/YList.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YRect.h"

class YDrawer;

// The pictures of bitmap styles: each state of a control's look is a list
// of images (tried in order by the room they need), a colour fill and an
// outline; an image set holds the seven states of one look.

// How a picture is sliced and recoloured; a style definition hands these
// down from an image set to its states and pictures.
struct YStyleSlicing {
    int32 minw = 0;
    int32 minh = 0;
    int32 hcorner = 0;
    int32 vcorner = 0;
    // YBitmapFill: top and bottom edges, left and right edges, centre.
    uint8 hfill = 0;
    uint8 vfill = 0;
    uint8 fill = 0;
    // Strength of the recolouring toward main colours 0..3.
    uint8 changecolortomain[4] = {0, 0, 0, 0};
    uint8 colorizewithsaturation = 1;
};

// One picture of a state, with how it is sliced and recoloured.
struct YStyleImage : YStyleSlicing {
    YBitmap bitmap;

    YStyleImage() {}
    // The slicing record and a copy of the picture.
    YStyleImage(const YStyleImage& other);
    YStyleImage& operator=(const YStyleImage&) = delete;
};

// The look of one state.
struct YStyleStateImage {
    typedef YList<YStyleImage, YItemType::Owned> ImageList;

    int32 width = 0;
    int32 height = 0;
    uint8 minimalsizebycorners = 0;
    int32 cornersize = 0;
    uint32 op = 1;
    uint8 alpha = 255;
    YColor color{0, 0, 0, 0};
    YColor rectanglecolor{0, 0, 0, 0};
    int32 rectangleborderx = 0;
    int32 rectanglebordery = 0;
    int32 gradient = 16;
    bool defined = false;
    ImageList images;

    // Every look value back to its default; the images stay.
    void Reset();
    // The images become deep copies of the source's.
    void CopyImages(const YStyleStateImage& source);
};

// The seven states of one look, with their alphas, the frame the look
// reserves and the shift of the content.
struct YStyleImageSet {
    enum State : int32 { Normal, Focused, Highlighted, FocusedHighlighted, Clicked, ClickedHighlighted, Disabled };
    static constexpr int32 kStates = 7;

    YStyleStateImage states[kStates];
    uint8 alphas[kStates] = {255, 255, 255, 255, 255, 255, 255};
    int32 borderx = 0;
    int32 bordery = 0;
    int32 contentoffsetx = 0;
    int32 contentoffsety = 0;

    // The state to draw for the draw-state bits (1 enabled, 2 focused, 4
    // highlighted, 8 clicked), falling back to states that are defined.
    YStyleStateImage& Select(uint32 flags);
    // The set's alpha for the bits, defined or not.
    uint8 SelectAlpha(uint32 flags) const;
    // The first image with room in the rectangle, fitted into it by the
    // alignment flags (YDrawer::kFit*), then the state's fill and outline,
    // rounded when the state has a corner size.
    void DrawFitted(YDrawer& drawer, const YRect& rect, uint8 alignment, uint32 flags);

    void GetBorderSize(int32& x, int32& y) const {
        x = borderx;
        y = bordery;
    }
    void GetContentOffset(int32& x, int32& y) const {
        x = contentoffsetx;
        y = contentoffsety;
    }
};

// The check icons of list and tree rows: on, off and grayed.
struct YStyleItemCheckIcons {
    YBitmap on;
    YBitmap off;
    YBitmap grayed;
};
