#pragma once

// Root of the polymorphic classes: nothing but a virtual destructor.
class YObject {
public:
    YObject() {}
    virtual ~YObject() {}
};
