/*
 * Keeps one child cursor per open level; Push, NextChild and Finish settle a pending hold first,
 * while the level it belongs to is still on top.
 */
#include "io/YXmlItemStack.h"

#include "core/YException.h"
#include "core/YTranslation.h"
#include "io/YXmlItem.h"

void YXmlItemStack::Push(YXmlItem* item) {
    Finish(false);
    levels_.push_back(Level{item, -1});
    current_ = item;
    // Finish returns early on an empty stack, so a hold set then is still pending here.
    held_ = false;
}

void YXmlItemStack::Finish(bool pop) {
    if (levels_.empty())
        return;
    if (held_) {
        --levels_.back().index;
        held_ = false;
    }
    // The current item stays as it was; only Push, SetCurrent and Clear change it.
    if (pop)
        levels_.pop_back();
}

YXmlItem* YXmlItemStack::NextChild() {
    Finish(false);
    Level& top = Top();
    // With two children the index runs -1, 0, 1, 2 and stays at 2, so further calls keep returning
    // null.
    if (top.index < top.item->ChildCount())
        ++top.index;
    return top.index < top.item->ChildCount() ? top.item->Child(top.index) : nullptr;
}

YXmlItemStack::Level& YXmlItemStack::Top() {
    if (levels_.empty())
        throw YException(YString(), YTranslate("XML item stack is empty."), YException::kGeneral);
    return levels_.back();
}

void YXmlItemStack::Clear() {
    levels_.clear();
    current_ = nullptr;
    held_ = false;
}
