#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YPresetManager.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YProgressWindow.h"
#include "io/YDispatchStream.h"
#include "io/YMemoryStream.h"
#include "io/YStream.h"
#include "net/YHTTPAnswer.h"
#include "net/YHTTPStream.h"

using namespace YPresetKeys;

namespace {

// The most bytes of presets one exchange receives.
constexpr int32 kMaxPresetBytes = 16 << 20;

const YString kId("id");
const YString kCmd("cmd");
const YString kData("data");

[[noreturn]] void ThrowServerUnreachable() {
    throw YException(YString(), YTranslate("Could not access the preset exchange server."), YException::kGeneral);
}

bool SameName(const YString& a, const YString& b) {
    return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) == 0;
}

// Names looked up by their case-insensitive hash.
class NameSet {
public:
    void Add(const YString& name) { buckets_[YString::HashNoCase(name)].push_back(name); }
    bool Contains(const YString& name) const {
        auto it = buckets_.find(YString::HashNoCase(name));
        if (it == buckets_.end())
            return false;
        for (const YString& candidate : it->second)
            if (SameName(candidate, name))
                return true;
        return false;
    }

private:
    std::unordered_map<int32, std::vector<YString>> buckets_;
};

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, u' '); }

int64 IntegerAttribute(YXmlItem& item, const YString& name, int64 missing) {
    if (!item.HasAttribute(name))
        return missing;
    return YString::ToInt64(item.GetCachedAttribute(), 10);
}

// A deep copy of source appended to parent's children.
YXmlItem* AppendCopy(YXmlItem& parent, const YXmlItem& source) {
    YXmlItem* copy = parent.AddSubItem(source.Name());
    copy->Assign(source);
    return copy;
}

void SetIndexOnEveryPreset(YXmlItem& item, const YString& index, int32& count) {
    for (int32 i = 0; i < item.ChildCount(); i++) {
        YXmlItem& child = *item.Child(i);
        if (YIsPresetElement(child)) {
            child.SetAttribute(kExchangeIndex, index);
            count++;
        }
        SetIndexOnEveryPreset(child, index, count);
    }
}

// Walks the received document: drops the presets older than the stored
// index and finds the highest index received. False when a preset has no
// name, which ends the exchange.
bool SiftReceived(YXmlItem& root, int64 stored, int64& highest) {
    YXmlTreeIterator walk(root);
    for (YXmlItem* item = walk.Next(); item != nullptr; item = walk.Next()) {
        if (!YIsPresetElement(*item))
            continue;
        if (!item->HasAttribute(kName))
            return false;
        const int64 index = IntegerAttribute(*item, kExchangeIndex, -1);
        if (index > highest)
            highest = index;
        if (index < stored)
            walk.RemoveCurrent();
    }
    return true;
}

bool BeginsWithPreset(const YString& name) {
    static const YString kPrefix("Preset");
    return name.Length() >= kPrefix.Length() && YString::CompareNoCase(name, 0, kPrefix, 0, kPrefix.Length()) == 0;
}

// Keeps in the outgoing copy only the presets never sent whose names were
// given by the user; counts them. Presets without a name (several editors
// store none) are passed over.
void SiftOutgoing(YXmlItem& root, int32& count) {
    YXmlTreeIterator walk(root);
    for (YXmlItem* item = walk.Next(); item != nullptr; item = walk.Next()) {
        if (!YIsPresetElement(*item))
            continue;
        bool drop = item->HasAttribute(kExchangeIndex) || !item->HasAttribute(kName);
        if (!drop) {
            drop = BeginsWithPreset(item->GetCachedAttribute());
            if (!drop)
                count++;
        }
        if (drop)
            walk.RemoveCurrent();
    }
}

// Removes the folders that carry neither attributes nor elements, parents
// before their children.
void DropBareFolders(YXmlItem& root) {
    YXmlTreeIterator walk(root);
    for (YXmlItem* item = walk.Next(); item != nullptr; item = walk.Next())
        if (YIsDirectoryElement(*item) && item->AttributeCount() == 0 && item->ChildCount() == 0)
            walk.RemoveCurrent();
}

// Every preset of the root and of its folders, at any depth, that has no
// index is marked as handed to a send.
void MarkSent(YXmlItem& folder) {
    for (int32 i = 0; i < folder.ChildCount(); i++) {
        YXmlItem& child = *folder.Child(i);
        if (YIsPresetElement(child)) {
            if (!child.HasAttribute(kExchangeIndex))
                child.SetAttribute(kExchangeIndex, YString("0"));
        } else if (YIsDirectoryElement(child)) {
            MarkSent(child);
        }
    }
}

void PostForm(YHTTPStream& http, const YString& address, const YNameValueList& fields) {
    YString host, path;
    uint16 port = 80;
    YSplitURL(address, host, path, port);
    http.Post(host, path, &fields, port);
}

// An answer cut off at a bound or its deadline, or refused because its end
// cannot be told, named as such (why).
[[noreturn]] void ThrowCutOff(const YString& why) {
    throw YException(YString(),
                     YString::Concat(YTranslate("Could not access the preset exchange server."),
                                     YString::Concat(YString(" "), why)),
                     kAnswerCutOff);
}

// Called while failure is handled: an answer cut off or refused is named,
// any other failure goes on as it is.
[[noreturn]] void ThrowAnswerFailure(const YException& failure) {
    if (failure.Code() == kAnswerCutOff || failure.Code() == kAnswerRefused)
        ThrowCutOff(failure.Message());
    throw;
}

// The one bar of the exchange's progress window, 0 to 5.
class Progress {
public:
    explicit Progress(YControl* owner) {
        YSharedContent* text = YMessageBox::CreateTextContent(
            YTranslate("Searching for internet connection for online preset exchange"), false);
        window_.reset(new YProgressWindow(text, owner, 0, 5, 0, false, 1));
        YSharedContent::Release(text);
        window_->ShowWindow();
    }
    void Advance() { window_->AdvanceRow(1, 0); }
    void SetText(const char* text) {
        YSharedContent* content = YMessageBox::CreateTextContent(YTranslate(text), false);
        try {
            window_->SetRowText(content, 0);
        } catch (...) {
            YSharedContent::Release(content);
            throw;
        }
        YSharedContent::Release(content);
    }
    void Hide() { window_->Hide(); }

private:
    std::unique_ptr<YProgressWindow> window_;
};

void Receive(const YString& address, const YString& kind, YXmlItem& received, Progress& progress, int32 deadlineMs) {
    YNameValueList fields;
    fields.Add(new YNameValue(kId, kind));
    fields.Add(new YNameValue(kCmd, YString("receive")));
    YHTTPStream http;
    // Every wait of the request, the connection's and the answer's, ends
    // within the deadline of its start, however slowly the server answers.
    // The presets come as hexadecimal text, two digits a byte: the answer
    // is judged by its announced length before it is read, and bounded as
    // it arrives and as it inflates (a server's answer can be a compression
    // bomb).
    YHTTPAnswer answer(http, 2 * int64(kMaxPresetBytes), deadlineMs);
    YMemoryStream bytes;
    try {
        PostForm(http, address, fields);
        progress.Advance();
        progress.SetText("Performing online preset exchange");
        // An error page is no exchange document, whatever it holds.
        if (!answer.Execute(1))
            return;
        YHexaStream hex(&answer);
        YStreamCopyAll(hex, bytes);
    } catch (const YException& failure) {
        ThrowAnswerFailure(failure);
    }
    bytes.Seek(0, YStream::kBegin);
    // zlib first, the same bytes as plain XML when they are none.
    YMemoryStream plain;
    if (YInflatePreset(bytes, plain)) {
        plain.Seek(0, YStream::kBegin);
        received.Load(plain);
    } else {
        bytes.Seek(0, YStream::kBegin);
        received.Load(bytes);
    }
}

void Send(const YString& address, const YString& kind, const YXmlItem& outgoing, int32 deadlineMs) {
    YMemoryStream compressed;
    outgoing.SaveCompressed(compressed, kEncoding);
    YNameValueList fields;
    fields.Add(new YNameValue(kId, kind));
    fields.Add(new YNameValue(kCmd, YString("send")));
    fields.Add(new YNameValue(kData, YStream::ReadAllAsHex(compressed, true)));
    YHTTPStream http;
    // Only the answer's first line counts: it is read until that line (or
    // the answer) is whole, and no further than the line may take.
    YHTTPAnswer answer(http, -1, deadlineMs);
    constexpr int32 kLineBound = 256;
    char line[kLineBound];
    int32 length = 0;
    try {
        PostForm(http, address, fields);
        if (!answer.Execute(1))
            ThrowServerUnreachable();
        while (length < kLineBound && std::memchr(line, '\n', size_t(length)) == nullptr) {
            const int32 n = answer.ReadSome(line + length, kLineBound - length);
            if (n <= 0)
                break;
            length += n;
        }
    } catch (const YException& failure) {
        ThrowAnswerFailure(failure);
    }
    if (length == kLineBound && std::memchr(line, '\n', size_t(length)) == nullptr)
        ThrowCutOff(YFormat::Create(YTranslate("The first line of its answer to the upload was longer than the {0} "
                                               "bytes allowed for it: it was cut off there."))
                        .ArgInt64(kLineBound)
                        .GetResult());
    YMemoryStream head;
    head.Write(line, length);
    head.Seek(0, YStream::kBegin);
    YString first;
    if (!YStream::TryReadTextLine(head, first))
        ThrowServerUnreachable();
    first.Trim();
    if (!SameName(first, YString("OK")))
        ThrowServerUnreachable();
}

}  // namespace

int32 YMergeExchangedPresets(YXmlItem& received, YXmlItem& local, int32 index) {
    const YString indexText = Decimal(index);
    int32 added = 0;

    NameSet presetNames;
    // A local preset without a name cannot match a received one.
    for (int32 i = 0; i < local.ChildCount(); i++)
        if (YIsPresetElement(*local.Child(i)) && local.Child(i)->HasAttribute(kName))
            presetNames.Add(local.Child(i)->GetCachedAttribute());
    for (int32 i = 0; i < received.ChildCount(); i++) {
        YXmlItem& preset = *received.Child(i);
        if (!YIsPresetElement(preset) || presetNames.Contains(preset.GetRequiredAttribute(kName)))
            continue;
        AppendCopy(local, preset)->SetAttribute(kExchangeIndex, indexText);
        added++;
    }

    // Folders are matched against the local folder as it stands now, the
    // presets just added included.
    std::unordered_map<int32, std::vector<YXmlItem*>> folders;
    for (int32 i = 0; i < local.ChildCount(); i++) {
        YXmlItem* folder = local.Child(i);
        if (YIsDirectoryElement(*folder))
            folders[YString::HashNoCase(folder->GetRequiredAttribute(kFolderName))].push_back(folder);
    }
    const int32 receivedCount = received.ChildCount();
    for (int32 i = 0; i < receivedCount; i++) {
        YXmlItem& folder = *received.Child(i);
        if (!YIsDirectoryElement(folder))
            continue;
        const YString name = folder.GetRequiredAttribute(kFolderName);
        YXmlItem* match = nullptr;
        auto it = folders.find(YString::HashNoCase(name));
        if (it != folders.end())
            for (YXmlItem* candidate : it->second)
                if (SameName(candidate->GetRequiredAttribute(kFolderName), name)) {
                    match = candidate;
                    break;
                }
        if (match) {
            added += YMergeExchangedPresets(folder, *match, index);
        } else {
            SetIndexOnEveryPreset(*AppendCopy(local, folder), indexText, added);
        }
    }
    return added;
}

int32 YPresetManagerBase::ExchangeOnline(const YString& address, YControl* owner) {
    const YString path = PresetFilePath();
    YXmlItem root;
    try {
        root.LoadFile(path);
    } catch (const YException&) {
        root.Clear();
        root.SetName(YString("presets"));
    }
    if (root.Name().Length() == 0)
        root.SetName(YString("presets"));
    YDateTime now;
    now.SetNow();
    // Stored with the file only once the exchange may wait a whole interval.
    const YString date = now.ToText();

    Progress progress(owner);
    YXmlItem received;
    YString cutOff;
    try {
        Receive(address, kind, received, progress, exchangeDeadline);
    } catch (const YException& e) {
        // Whatever arrived before the failure is looked at below.
        if (e.Code() == kAnswerCutOff)
            cutOff = e.Message();
    }
    if (received.AttributeCount() == 0 && received.ChildCount() == 0) {
        root.SetAttribute(kLastOnlineExchange, date);
        YSavePresetFile(root, path);
        if (cutOff.Length() > 0)
            throw YException(YString(), cutOff, kAnswerCutOff);
        ThrowServerUnreachable();
    }

    progress.Advance();
    const int64 stored = IntegerAttribute(root, kExchangeIndex, 0);
    int64 highest = 0;
    if (!SiftReceived(received, stored, highest))
        return 0;
    if (highest >= INT32_MAX)
        throw YException(YString(), YString("Number out of range."), YException::kInvalidArgument);
    const int32 index = int32(highest + 1);
    const int32 added = YMergeExchangedPresets(received, root, index);
    progress.Advance();

    YXmlItem outgoing;
    outgoing.Assign(root);
    int32 toSend = 0;
    SiftOutgoing(outgoing, toSend);
    DropBareFolders(outgoing);
    progress.Advance();

    if (toSend > 0) {
        // The received presets are kept whatever the send does; the marks,
        // the index and the date only once the server took the own ones.
        YSavePresetFile(root, path);
        try {
            Send(address, kind, outgoing, exchangeDeadline);
        } catch (const YException& e) {
            if (e.Code() == kAnswerCutOff)
                throw;
            ThrowServerUnreachable();
        }
        MarkSent(root);
    }
    progress.Advance();
    root.SetAttribute(kExchangeIndex, Decimal(index));
    root.SetAttribute(kLastOnlineExchange, date);
    YSavePresetFile(root, path);
    progress.Advance();
    progress.Hide();
    return added;
}
