/*
 * Supplies the neutral defaults a style inherits when it overrides nothing: settings are ignored,
 * sizes stay unscaled, the window mask is left alone, and the renderer handed out is the one the
 * destructor frees.
 */
#include "gui/style/YStyle.h"

#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/draw/YRenderer.h"
#include "io/YFile.h"

YString YStyleValueToText(int32 index) {
    if (index < 0 || index >= YStdMetric::kCount)
        throw YException(YString(), YTranslate(YString("Invalid style value index.")), 0);
    return YString(YStdMetric::kNames[index]);
}

YStyle::~YStyle() {
    delete renderer_;
    renderer_ = nullptr;
}

YString YStyle::GetStorageFolder() {
    // An explicitly set folder wins; only an empty one falls back to YStyles under the system's
    // data folder.
    if (storageFolder_.Length() > 0)
        return YString::Copy(storageFolder_);
    return YFile::JoinPath(YFile::GetSystemFolder(kFolderData), YString("YStyles"));
}

void YStyle::LoadSettings(YXmlItem&) {}

void YStyle::SaveSettings(YXmlItem&) {}

void YStyle::LoadDefinition(YWindows* owner) { windowManager_ = owner; }

int32 YStyle::Configure(YControl*) { return 0; }

uint8 YStyle::GetContentRendering(YControl*) { return 255; }

int32 YStyle::ScaleX(int32 value) { return value; }

int32 YStyle::ScaleY(int32 value) { return value; }

YRenderer* YStyle::GetRenderer(YControl*) { return renderer_; }

void YStyle::GetWindowShape(YControl*, YAlphaMask&) {}
