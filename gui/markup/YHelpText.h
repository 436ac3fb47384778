#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// Text helpers of the help system: help markup to HTML and back to plain
// text, and pattern replacement.

// Replaces the help elements of a help text by their HTML, ASCII case
// ignored, in place.
void YHelpToHtml(YString& text);

// Replaces every pattern by its replacement in list order, in passes, until a
// pass replaces nothing; returns the number of replacements. Throws when the
// lists differ in length, a pattern is empty, or replacements lead back to
// their own pattern (such a list would never finish); the text is then
// unchanged.
int32 YReplacePairs(YString& text, const YList<YString>& patterns, const YList<YString>& replacements);

// Replaces the first occurrence of the pattern (ASCII case ignored); true
// when there was one.
bool YReplaceFirst(YString& text, const YString& pattern, const YString& replacement);

// Line breaks become line feeds, other tags are dropped, entities decoded.
void YHtmlToText(YString& text);

// Lower-cases the names of the item, its attributes and all its children.
void YLowerCaseNames(YXmlItem& item);
