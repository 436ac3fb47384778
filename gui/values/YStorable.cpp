/*
 * Saves an object's text as one XML attribute and manages its single attachment slot. The base has
 * neither a text nor a default: derived classes supply them by overriding the functions that
 * SaveToXml and LoadFromXml call.
 */
#include "gui/values/YStorable.h"

#include "io/YXmlItem.h"

YStorable::YStorable() : name_("value") {}

YStorable::~YStorable() { ReleaseAttachment(nullptr); }

YString YStorable::GetStorageText() const { return YString(); }

void YStorable::SetStorageText(const YString&) {}

bool YStorable::SetDefault() { return false; }

bool YStorable::SaveToXml(YXmlItem& item) {
    item.SetAttribute(name_, GetStorageText());
    return true;
}

void YStorable::LoadFromXml(YXmlItem& item) {
    if (item.HasAttribute(name_)) {
        // The call takes no key, so it relies on the HasAttribute just before it.
        SetStorageText(item.GetCachedAttribute());
    } else {
        SetDefault();
    }
}

// Passing the present object as keep spares it from deletion, so an owned object can be set again
// or become a borrowed one.
void YStorable::ReleaseAttachment(const void* keep) {
    if (attachmentKind_ == kOwnedAttachment && attachment_ != keep) {
        delete static_cast<YObject*>(attachment_);
    }
    attachmentKind_ = kNoAttachment;
    attachment_ = nullptr;
}

void YStorable::SetBorrowedAttachment(void* object) {
    ReleaseAttachment(object);
    attachment_ = object;
    attachmentKind_ = object != nullptr ? kBorrowedAttachment : kNoAttachment;
}

void YStorable::SetOwnedAttachment(YObject* object) {
    ReleaseAttachment(object);
    // Stored from a YObject pointer, the type that ReleaseAttachment casts back to before
    // deleting.
    attachment_ = object;
    attachmentKind_ = object != nullptr ? kOwnedAttachment : kNoAttachment;
}

void YStorable::ClearAttachment() { ReleaseAttachment(nullptr); }
