/*
 * Defines the global maker pointers, which start as null, meaning no extension.
 */
#include "gui/dialogs/YEditorExtension.h"

YColorEditorExtensionMaker YMakeColorEditorExtension = nullptr;
YFontSelectorExtensionMaker YMakeFontSelectorExtension = nullptr;
YStyleConfigurationExtensionMaker YMakeStyleConfigurationExtension = nullptr;
