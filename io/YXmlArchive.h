#pragma once

class YXmlItem;

// The argument of the serialise functions that both write and read one
// model: saving writes the model into the item's attributes and children,
// otherwise it is read back from them.
struct YXmlArchive {
    bool saving;
    YXmlItem* item;
};
