#pragma once

#include <string>

#include "app/YSynchronization.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "tests/editors/graph/YGraphEditorKit.h"

namespace ygraphtest {

// Counts the change events that reached their handler.
struct ChangeListener : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

// A lock that never lets anybody in.
class RefusingLock : public YSynchronizer {
public:
    bool Enter(int32) override { return true; }
    void Leave() override {}
};

// One envelope graph in a graph editor. Before Open the graph area is
// (0, 0) .. (200, 100): value x maps to column 200 x, value y to row
// 100 - 100 y over the graph's 0 .. 1 ranges.
class EnvelopeTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor->AddGraph(&graph, true);
        graph.OnChange.AddHandler(&changes, &ChangeListener::On);
        UseSmallArea();
    }
    void UseSmallArea() {
        SetArea(0, 0, 201, 101);
        const YRect& a = editor->graphArea;
        editor->frameRect = {a.left - 1, a.top - 1, a.right + 1, a.bottom + 1};
        editor->overlayRect = {a.left - 2, 0, 359, a.bottom + 2};
    }
    YEnvelopePoints& Points() { return graph.Points(); }
    YEnvelopePoint& Add(double x, double y, uint8 flags = 0) { return Points().Add(x, y, flags); }
    // Runs the window manager's queue: the posted change events arrive.
    int Changes() {
        ui.Settle();
        return changes.calls;
    }

    ChangeListener changes;
    YEnvelopeGraph graph;
};

inline std::string ErrorText(const YException& e) { return Text(e.Message()); }

}  // namespace ygraphtest
