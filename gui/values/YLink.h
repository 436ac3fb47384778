#pragma once

// Binds a value or a control field to a variable of the caller's, or carries
// a plain initial value. A link whose target is its own first field carries
// no variable: with hasValue set it carries `value`, otherwise nothing.
//
// A copy keeps pointing at the outside variable; a self-targeting link stays
// self-targeting in the copy, so links can be passed by value.
template <class T>
struct YLink {
    T value;
    T* target;
    bool hasValue;

    // Carries nothing.
    YLink() : value(), target(&value), hasValue(false) {}
    // Carries a plain initial value.
    YLink(const T& plain) : value(plain), target(&value), hasValue(true) {}
    // Binds to the variable (a null variable carries nothing).
    static YLink Bind(T* variable) {
        YLink link;
        if (variable != nullptr) {
            link.target = variable;
            link.hasValue = true;
        }
        return link;
    }

    YLink(const YLink& other)
        : value(other.value), target(other.IsBound() ? other.target : &value), hasValue(other.hasValue) {}
    YLink& operator=(const YLink& other) {
        value = other.value;
        target = other.IsBound() ? other.target : &value;
        hasValue = other.hasValue;
        return *this;
    }

    bool IsBound() const { return target != &value; }

    // The binding rules every value constructor follows: an outside variable
    // becomes the target; otherwise the own storage is the target and takes
    // the plain value when there is one. Returns the set flag to start with.
    bool BindTo(T& storage, T*& currentTarget) const {
        if (IsBound()) {
            currentTarget = target;
        } else {
            currentTarget = &storage;
            if (hasValue) storage = value;
        }
        return hasValue;
    }
};
