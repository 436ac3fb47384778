/*
 * Expands macros on a working copy and assigns it to the caller's text only after a pass finds
 * nothing more, so neither throw changes that text.
 */
#include "gui/markup/YExpandMacros.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

int32 YExpandMacros(YString& text, const YList<YString>& keys, const YList<YString>& values) {
    if (keys.count != values.count)
        throw YException("", YTranslate("Macro keys and values do not pair up."), YException::kInvalidArgument);
    YString work(text);
    int32 total = 0;
    for (int32 pass = 0;; ++pass) {
        int32 replaced = 0;
        for (int32 i = 0; i < keys.count; ++i) replaced += work.ReplaceAll(keys[i], values[i]);
        if (replaced == 0) break;
        total += replaced;
        // With two keys, passes 0 and 1 may replace; if pass 2 still replaces something, the table
        // counts as endless.
        if (pass >= keys.count)
            throw YException("",
                             YFormat::Create(YTranslate("The macros in \"{0}\" expand without end.")).Arg(text).GetResult(),
                             YException::kInvalidArgument);
    }
    text = work;
    return total;
}
