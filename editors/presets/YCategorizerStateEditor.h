#pragma once

#include "app/YCategorizerLibrary.h"
#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YStringListBox.h"
#include "gui/window/YControl.h"

class YButton;

// Edits the category state of an item of a categorised library: a column
// per category, side by side, each with its name and a toggle button per
// value. A click changes the state at once. Without a state every button
// is disabled. Neither the library nor the state is owned; the owner calls
// Redraw after changing the state itself.
class YCategorizerStateEditor : public YControl {
public:
    YCategorizerStateEditor(YControl* parent, const YString& id, YCategorizerLibrary* library,
                            YCategorizerItemState* state);
    ~YCategorizerStateEditor() override;

    // Brings every category's buttons in line with the state, then calls
    // the notify handlers.
    void Redraw() override;
    // Buttons of one category: enabled and switched by its bits with a
    // state, disabled without one.
    void UpdateCategory(int32 category);
    // A single-choice category takes exactly the clicked value; a
    // multiple-choice one flips it.
    void OnButtonClick(YOnClickParams* params);

    YCategorizerLibrary* library;
    YCategorizerItemState* state;
    YButton* buttons[YCategorizerLibrary::kMaxCategories][YCategorizerLibrary::kMaxValues] = {};
};

// The state editor with the list of the library's items that match its
// state, named without their extension, below and beside the columns. The
// list refills on every Redraw, click and client-area update; a click or
// double click in it fires the selector's notify event.
class YCategorizerItemSelector : public YCategorizerStateEditor {
public:
    YCategorizerItemSelector(YControl* parent, const YString& id, YCategorizerLibrary* library,
                             YCategorizerItemState* state);
    ~YCategorizerItemSelector() override;

    void UpdateClientArea() override;
    void Redraw() override;

    YStringListBox* list = nullptr;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> notify;

private:
    void OnListClick(YOnClickParams* params);
};
