#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"

// The path macros of the setup window: a folder name in braces stands for a
// folder. keys[i] (the name in braces) belongs to values[i]. The standard
// macros name the system folders by their identifier words ("{programfiles}"
// is the applications folder) and "{.exe}" the bundle extension ".app"; the
// wizard adds one macro per chosen folder.
// The path of system folder index (0..14) without creating it.
YString YSetupSystemFolder(int32 index);

class YSetupPathMacros;

// The product's main folder, where "setup.state" and "setup.app" go: the
// "path" of the definition's first "directory" element with macros
// expanded, or else a folder named after the product ("name", one path
// component) in system folder 0, so that two products never share a state.
// Nothing is created.
YString YSetupMainFolder(YXmlItem& definition, const YSetupPathMacros& macros);

class YSetupPathMacros {
public:
    YSetupPathMacros() = default;

    // Appends the key "{name}" and the value; an existing key stays first.
    void AddPathMacro(const YString& name, const YString& value);
    // The path with every macro replaced (keys without regard to case),
    // macros inside values included. Braces that name no key stay. Macros
    // that expand without end give "Path "{0}" cannot be expanded.".
    YString ExpandPathMacros(const YString& path) const;
    // Empties the tables and adds the standard macros: system folders 0 to
    // 14 (resolved, never created: a run creates what it writes into; with
    // x64 set, " (x86)" is taken out of their paths), then ".exe".
    void CreatePathMacros();

    YList<YString> pathMacroKeys;
    YList<YString> pathMacroValues;
    // Set from the chosen configuration before the tables are made again.
    int32 x64 = 0;
};
