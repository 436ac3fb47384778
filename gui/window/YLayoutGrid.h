#pragma once

#include "gui/window/YLayout.h"

// Controls in lines of a fixed number of columns, like a form. Each column
// is as wide as its widest cell and each line as high as its tallest one;
// weighted columns (and, with vertical fill, weighted lines) share what is
// free. A cell may span several columns and lines. The grid takes a band at
// the top of its rectangle and leaves the rest below it.
//
// While the grid holds a control, the control's layout parameter carries
// its column span (low 16 bits) and its line span (high 16 bits).
class YLayoutGrid : public YLayout {
public:
    static constexpr int32 kMaxColumns = 32;

    struct Line {
        // The control whose cell starts here, null for an empty cell.
        YControl* cells[kMaxColumns] = {};
        // Working values of the last pass.
        int32 height = 0;
        int32 weight = 0;
        uint8 onlyPlastic = 0;
    };

    // columns: 1 to 32, else "Invalid number of grid columns ({0})."; lines:
    // empty lines to start with.
    YLayoutGrid(YControl* owner, int32 columns, int32 lines);
    ~YLayoutGrid() override;

    // "columns", "rows", "verticalfill".
    void LoadFromXml(YXmlItem& item) override;
    // "hspan" (the next control starts after the spanned cells), "vspan".
    void LoadControlParameters(YControl* control, YXmlItem& item) override;
    // Clears the first cell holding the control; a line left without any
    // control goes.
    void RemoveControl(YControl* control) override;
    // Into the next free cell.
    void AddControl(YControl* control) override;
    // Into the fill cell, spanning s columns (1 to the column count); a line
    // without s columns left after the fill column leaves the control to a
    // new line. Returns the fill column after it.
    int32 AddSpanning(YControl* control, int32 s);
    YRect Place(YControl* owner, YRect rect) override;
    void Measure(YControl* owner, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R, int32& B,
                 const SizeComputer& computer) override;
    uint8 GetStretchFlags() override;

    // Appends an empty line and moves the fill position to its start.
    void AddLine();
    void NextCell();
    void SkipCells(int32 n);
    // The next control starts a new line (made when it is added).
    void NextLine();
    // Null outside the grid.
    YControl* GetCell(int32 column, int32 line) const;
    // Replaces what the cell held; a null control only empties it. Outside
    // the grid: "Index out of range.", nothing changed.
    void SetCell(int32 column, int32 line, YControl* control);
    // Spans are kept between 1 and what the layout parameter holds; column
    // spans at most kMaxColumns.
    void SetColumnSpan(YControl* control, int32 span, bool skip);
    void SetRowSpan(YControl* control, int32 span);
    static int32 GetColumnSpan(const YControl* control);
    static int32 GetRowSpan(const YControl* control);
    // A smaller number empties the dropped columns in every line.
    void SetColumns(int32 n);
    // Appends empty lines or drops lines from the end (their controls leave
    // the layout); the fill position stays.
    void SetRows(int32 n);

    int32 columns;
    int32 fillLine = 0;
    int32 fillColumn = 0;
    bool verticalFill = false;
    YList<Line, YItemType::Owned> lines;

private:
    // The spanned columns of a cell starting at column k.
    int32 SpanAt(const YControl* control, int32 k) const;
    // Widens the columns under a cell that needs q pixels over s columns.
    static void DistributeSpan(int32* widths, const int32* weights, int32 k, int32 s, int32 q);
    // Lines of plastic content only: as high as their content needs for the
    // widths of its columns.
    void FitOnlyPlasticLines(const int32* widths);
    // Empties one cell and takes its control out of the layout; the line stays.
    void ClearCell(Line& line, int32 column);
    static YControl* CheckedOwner(YControl* owner, int32 n);
    [[noreturn]] static void ThrowBadColumns(int32 n);
};
