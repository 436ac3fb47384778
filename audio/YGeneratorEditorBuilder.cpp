/*
 * Keeps one process-wide pointer to the installed builder, atomic so that threads can install and
 * fetch it concurrently; the installer must keep the builder alive while it is in use.
 */
#include "audio/YGeneratorEditorBuilder.h"

#include <atomic>

#include "core/YException.h"
#include "core/YString.h"

namespace {
std::atomic<YGeneratorEditorBuilder*> gBuilder{nullptr};
}

void YGeneratorEditorBuilder::Install(YGeneratorEditorBuilder* builder) {
    gBuilder.store(builder);
}

YGeneratorEditorBuilder& YGeneratorEditorBuilder::Get() {
    YGeneratorEditorBuilder* builder = gBuilder.load();
    if (builder == nullptr)
        throw YException(YString(), YString("No settings panels are installed."), 0);
    return *builder;
}
