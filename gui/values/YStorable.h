#pragma once

#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// An object saved as one attribute of an XML element, under its own name.
// It may carry an attachment for its owner's context: borrowed (kind 1) or
// owned (kind 2, deleted with the storable).
class YStorable : public YObject {
public:
    enum : int32 { kNoAttachment = 0, kBorrowedAttachment = 1, kOwnedAttachment = 2 };

    YStorable();
    YStorable(const YStorable&) = delete;
    YStorable& operator=(const YStorable&) = delete;
    ~YStorable() override;

    virtual YString GetStorageText() const;
    virtual void SetStorageText(const YString& text);
    // Restores the default; true when that changed the value.
    virtual bool SetDefault();
    // Writes the storage text into the attribute named by the name.
    virtual bool SaveToXml(YXmlItem& item);
    // Reads the attribute named by the name; the default when it is missing.
    virtual void LoadFromXml(YXmlItem& item);

    const YString& GetName() const { return name_; }
    void SetName(const YString& name) { name_ = name; }

    int32 GetAttachmentKind() const { return attachmentKind_; }
    void* GetAttachment() const { return attachment_; }
    // Replacing an attachment deletes a previously owned one first.
    void SetBorrowedAttachment(void* object);
    void SetOwnedAttachment(YObject* object);
    void ClearAttachment();

private:
    void ReleaseAttachment(const void* keep);

    YString name_;
    int32 attachmentKind_ = kNoAttachment;
    void* attachment_ = nullptr;
};
