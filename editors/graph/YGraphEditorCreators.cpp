/*
 * Registers creators with the XML loader, so that layouts can build the two editor controls under
 * the names grapheditor and vector2deditor.
 */
#include "editors/graph/YGraphEditor.h"
#include "editors/graph/YVector2DEditor.h"
#include "gui/window/YControlXmlLoader.h"

void YRegisterGraphEditorCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    Loader::Insert(registry, new Loader::Control<YGraphEditor>(YString("grapheditor")));
    Loader::Insert(registry, new Loader::Control<YVector2DEditor>(YString("vector2deditor")));
}
