#pragma once

#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YPanel.h"

// A grid of cells, one child control each, with separators between the
// columns and between the rows that the user drags. Row and column sizes
// start as weights and become pixel lengths at the first layout; they keep
// their proportions on resizing, respect the cells' minimal sizes and are
// saved with the window's state.
class YSplitter : public YPanel {
public:
    struct Cell {
        int32 minWidth = 1;
        int32 minHeight = 1;
        YControl* control = nullptr;
    };
    struct Size {
        double size = 100.0;
        int32 minimum = 1;
    };
    using SizeList = std::vector<Size>;

    YSplitter(YControl* parent, const YString& id, bool framed);

    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    uint8 GetResizableDirections() override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // New cells are empty; new rows and columns weigh 100.
    void SetCellCount(int32 columns, int32 rows);
    // The cell takes the control's minimal size, and its column and row the
    // control's layout ratios as weights; null empties the cell.
    void SetControl(int32 column, int32 row, YControl* control);
    // Each minimum: the largest cell minimum of the row or column, plus 1.
    void ComputeCellMaxima();
    // The separators at a point of the control (-1: none); remember keeps
    // where in them the point lies, for a drag.
    void HitTestSeparator(int32 x, int32 y, bool remember, int32& column, int32& row);

    // Scales the sizes to fill available, then takes pixels from the first
    // entries with room for those below their minimum.
    static void DistributeSizes(SizeList& list, int32 available);
    // Separator index is wanted at position (from the client origin): the
    // pair index, index + 1 keeps its total and the minimums.
    static void DragSeparator(int32 position, int32 index, int32 separator, SizeList& list);

    int32 ColumnSeparatorWidth();
    int32 RowSeparatorHeight();

    std::vector<std::vector<Cell>> Cells;
    int32 ColumnCount = 0;
    int32 RowCount = 0;
    SizeList RowSizes;
    SizeList ColumnSizes;
    int32 DragColumn = -1;
    int32 DragRow = -1;
    int32 GrabOffsetX = 0;
    int32 GrabOffsetY = 0;
};
