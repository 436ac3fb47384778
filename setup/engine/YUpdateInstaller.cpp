/*
 * Finds the updates and packages offered for an installed product and installs the chosen ones
 * into it. LoadUpdateIndex must come first: it fills updateList and packageList with pointers into
 * indexDocument and notes whether the index was signed. ProcessSelected, which the processing
 * thread runs, then takes the entries one after another through DownloadAndInstallUpdate (bytes
 * fetched and compared) and InstallUpdate (files replaced, state rewritten). Both halves share
 * stateDocument, the loaded installation state, which each installed item changes for the next.
 * Exits reach the worker through netCancel, stopAfterItem and the thread's terminate flag, with
 * downloadMutex_ deciding whether the item in hand still counts as a download.
 */
#include "setup/engine/YUpdateInstaller.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"
#include "core/YTranslation.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedBinding.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "net/YHTTPAnswer.h"
#include "net/YHTTPStream.h"
#include "net/YSocketStream.h"
#include "platform/YClock.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YProductPerson.h"
#include "setup/engine/YAdminEnvironment.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YWorkerFailure.h"

// Asked when the state has no "updateaddress"; kWebSite only appears in the text shown when the
// server cannot be reached.
const char* const YUpdateInstaller::kDefaultServer = "update.sorvanta.com";
const char* const YUpdateInstaller::kWebSite = "www.sorvanta.com";

namespace {

// Used both as the error of a terminated run between two items and as the stop text handed to the
// file installation, so both read the same.
const char* const kStopped = "The installation of updates has been stopped.";

// The Fail overloads translate the message before the placeholders are filled, so the literal must
// stay the exact translation key. They throw with code 0; DownloadFromServer throws with codes of
// its own where a caller has to tell the reasons apart.
[[noreturn]] void Fail(const char* message) { throw YException(YString(), YTranslate(YString(message)), 0); }

[[noreturn]] void Fail(const char* message, const YString& what) {
    throw YException(YString(), YFormat::Create(YTranslate(YString(message))).Arg(what).GetResult(), 0);
}

[[noreturn]] void Fail(const char* message, const YString& first, const YString& second) {
    throw YException(YString(), YFormat::Create(YTranslate(YString(message))).Arg(first).Arg(second).GetResult(), 0);
}

[[noreturn]] void Fail(const char* message, const YString& first, const YString& second, const YString& third) {
    throw YException(YString(),
                     YFormat::Create(YTranslate(YString(message))).Arg(first).Arg(second).Arg(third).GetResult(), 0);
}

int64 Number(const YXmlItem& item, const char* name) { return YInstallNumber(item, name, "0"); }

// Exact comparison by code unit, case included: product and package names that differ only in case
// are different here.
bool Same(const YString& a, const YString& b) {
    if (a.Length() != b.Length()) return false;
    for (int32 i = 0; i < a.Length(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A time an index or state names; false where it names none it can read.
bool ReadTime(YXmlItem& item, const char* name, YDateTime* time) {
    // Absent and unreadable both give false; a caller that must tell them apart checks
    // HasAttribute itself, as CheckIndexBinding does.
    if (!item.HasAttribute(YString(name))) return false;
    return YDateTime::ReadExact(item.GetAttribute(YString(name), YString()), time);
}

// The time of the required attribute name, of the index writer's one form:
// anything else is refused, naming it and where (an index entry, the
// state).
YDateTime ExactTime(const YXmlItem& item, const char* name, const char* where) {
    // GetRequiredAttribute deals with a missing attribute before the form is looked at, so the
    // message below is about text that is there but is no exact time.
    const YString text = item.GetRequiredAttribute(YString(name));
    YDateTime time;
    if (!YDateTime::ReadExact(text, &time))
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString("{0} names the time \"{1}\" (\"{2}\"), and a time is read only "
                                                            "in the form YYYY-MM-DD HH:MM:SS (UTC), as the index "
                                                            "writer writes it. Nothing is installed.")))
                             .Arg(YTranslate(YString(where)))
                             .Arg(text)
                             .Arg(YString(name))
                             .GetResult(),
                         0);
    return time;
}

// These two name the place in ExactTime's message and are translated there, not here.
const char kEntry[] = "An entry of the index of updates";
const char kState[] = "The installation state";

// The road out of an update record that holds every index back.
const char kMendRecord[] =
    " To mend it, whoever installed the product (the administrator, for a product installed with administrator "
    "rights) removes the attribute \"updateindexsigned\" from \"{0}\", or uninstalls the product and installs it "
    "again; the next search then takes the maker's current signed index.";

// Puts three parts together: the fault, the sentence that nothing is installed, and the way out
// with the state file's path in it. The fault comes already translated and filled in.
[[noreturn]] void FailRecord(const YString& fault, const YString& stateFile) {
    YString text = fault;
    text.Append(YTranslate(YString(" Nothing is installed.")));
    text.Append(YFormat::Create(YTranslate(YString(kMendRecord))).Arg(stateFile).GetResult());
    throw YException(YString(), text, 0);
}

// Pairs the attribute's text with the parsed moment, so that a fault can quote what the file says
// while the comparison uses microseconds.
YSignedBinding::Time TimeOf(const YXmlItem& item, const char* name, const YDateTime& time) {
    return {item.GetAttribute(YString(name), YString()), time.ToMicroseconds()};
}

// The words of the first entry of the index, offered or not, whose time
// fault refuses, or nothing: an entry dated ahead would hold the product's
// release, or a package's, back for as long.
YString EntryDateFault(YXmlItem& index,
                       const std::function<YString(const YString&, const YSignedBinding::Time&)>& fault) {
    // An empty text from the fault function means the entry is fine, and the first text that is
    // not empty ends the search. An "update" entry whose time cannot be read throws from ExactTime
    // instead, even if that entry would never have been offered.
    for (int32 i = 0; i < index.ChildCount(); ++i) {
        YXmlItem& item = *index.Child(i);
        if (!YIsInstallElement(item, "update")) continue;
        const YString name = item.GetAttribute(YString("name"), YString());
        // The name is only used for wording here, so an entry without one still has its date
        // judged.
        const YString entry = name.Length() > 0
                                  ? YFormat::Create(YTranslate(YString("The update \"{0}\""))).Arg(name).GetResult()
                                  : YTranslate(YString("An entry without a name"));
        const YString found = fault(entry, TimeOf(item, "time", ExactTime(item, "time", kEntry)));
        if (found.Length() > 0) return found;
    }
    return YString();
}

// The size in bytes the item names: decimal digits alone, at most 18 of
// them (no sign, no room for an overflow); false where it names none such.
bool ReadSize(const YXmlItem& item, int64* size) {
    // Eighteen digits give at most 999,999,999,999,999,999, well below the int64 limit of about
    // 9.2 * 10^18. "1048576" is read; "+5", "1 000" and an empty text are refused.
    const YString text = item.GetAttribute(YString("size"), YString());
    if (text.Length() == 0 || text.Length() > 18) return false;
    for (int32 i = 0; i < text.Length(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    int32 count = 0;
    *size = YString::ToInt64(text, 10, &count);
    // The conversion must have consumed the whole text; a shorter count would mean that only a
    // leading part was read.
    return count == text.Length() && *size >= 0;
}

// The exact size and the SHA-256 digest the item names; false where it
// names no such pair.
bool EntryBinding(YXmlItem& item, int64* size, std::string* digest) {
    // The digest must decode to exactly kDigestSize bytes. On false the outputs may be partly set,
    // so callers use them only after true.
    if (!ReadSize(item, size) || !item.HasAttribute(YString("sha256"))) return false;
    return YSHA256::BytesFromHex(item.GetAttribute(YString("sha256"), YString()), YSHA256::kDigestSize, digest);
}

// What the window shows of an offered entry and the person chooses by: its
// name and its download's size. An entry without them is refused whole,
// signed or not, before the person could be shown a row that cannot be
// made.
void CheckListed(const YXmlItem& item, const YString& timeText) {
    if (item.GetAttribute(YString("name"), YString()).Length() == 0)
        Fail("The index of updates offers an entry of {0} without a name (\"name\"), so it cannot be shown. Nothing "
             "is installed.",
             timeText);
    // Called for its refusal alone: ListedSize throws where the size cannot be read, and the
    // number is not needed here.
    YUpdateInstaller::ListedSize(item);
}

// Copies the whole stream from its start, wherever the position was, and leaves the position at 0.
// An empty stream gives an empty string without touching its data pointer.
std::string Bytes(YMemoryStream& stream) {
    const int64 size = stream.GetSize();
    stream.Seek(0, YStream::kBegin);
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(size));
}

// A folder path whose last component names a file (has a '.') loses it.
void DropLastFile(YXmlItem& item) {
    // "docs/readme.txt" becomes "docs", while "docs/images" stays as it is because its last
    // component has no dot.
    const YString path = item.GetAttribute(YString("currentpath"), YString());
    if (YExtractFileName(path).Find(u'.', 0) >= 0)
        item.SetAttribute(YString("currentpath"), YPath::GetParent(path));
}

// Appends a deep copy of source as the last child of parent.
YXmlItem* AppendCopy(YXmlItem& parent, const YXmlItem& source) {
    // The copy belongs to parent; the returned pointer lets the caller go on editing it, as
    // InstallUpdate does to rename an index entry to "package".
    YXmlItem* copy = parent.AddSubItem(source.Name());
    copy->Assign(source);
    return copy;
}

void RemoveChildren(YXmlItem& item, const char* name) {
    // Runs from the last child to the first, because deleting a child moves the later ones down
    // and a forward loop would skip the one after it.
    for (int32 i = item.ChildCount() - 1; i >= 0; --i)
        if (YIsInstallElement(*item.Child(i), name)) item.DeleteSubItem(i);
}

// Takes the package's install log trees into the state's components, pair by
// pair in document order; the number of pairs.
int32 MergeComponents(YXmlItem& state, YXmlItem& package) {
    // s and p walk the two documents on their own, each stopping only at "files" elements. With a
    // state of files A, package, files B and a package of files X, A is paired with X and the
    // result is 1; B keeps its old tree.
    int32 s = 0;
    int32 p = 0;
    for (int32 pairs = 0;; ++pairs) {
        while (s < state.ChildCount() && !YIsInstallElement(*state.Child(s), "files")) ++s;
        while (p < package.ChildCount() && !YIsInstallElement(*package.Child(p), "files")) ++p;
        // Ends as soon as either side has no "files" left, so surplus trees on either side are not
        // touched.
        if (s >= state.ChildCount() || p >= package.ChildCount()) return pairs;
        YXmlItem& group = *state.Child(s++);
        YXmlItem& source = *package.Child(p++);

        // The package's tree asks for this, but the paths corrected are the state's: the
        // component's own and those of its "copy" children, each only where it is enabled.
        if (Number(source, "removelastfilefrompath") != 0) {
            try {
                if (Number(group, "enabled") != 0) DropLastFile(group);
                for (int32 k = 0; k < group.ChildCount(); ++k) {
                    YXmlItem& copy = *group.Child(k);
                    if (YIsInstallElement(copy, "copy") && Number(copy, "enabled") != 0) DropLastFile(copy);
                }
            } catch (const YException&) {
                // Whatever could not be read or corrected in the old log is reported as an
                // incomplete log. No file has been touched yet, since the merge comes before the
                // run begins.
                Fail("Installation log is not complete. Please download and use the newest installer. There is no "
                     "need to remove current installation.");
            }
        }
        // The component's old "file" and "dir" children give way to the package's. Its attributes
        // and its "copy" children stay, which is why the package's own "copy" children are dropped
        // before the rest is appended.
        RemoveChildren(group, "file");
        RemoveChildren(group, "dir");
        RemoveChildren(source, "copy");
        for (int32 i = 0; i < source.ChildCount(); ++i) AppendCopy(group, *source.Child(i));
    }
}

}  // namespace

// --- YProcessingThread ---------------------------------------------------------

YUpdateInstaller::YProcessingThread::~YProcessingThread() {
    // Thread() works on the owner's lists and state, so the thread must have ended before this
    // object goes. Terminate only raises the flag that the loops poll; the wait does the rest.
    Terminate();
    WaitFor(kYWaitForever);
}

// Without a window there is nothing to process and the result is 0; otherwise it is that of
// ProcessSelected, where 1 means that an item asked for a restart.
int32 YUpdateInstaller::YProcessingThread::Thread() { return window != nullptr ? window->ProcessSelected() : 0; }

// --- YUpdateInstaller ----------------------------------------------------------

YUpdateInstaller::YUpdateInstaller(YSetupFeedback& feedback) : feedback_(feedback) {
    // The state is taken from the current directory, so the updater has to be started with the
    // product's folder as its working directory.
    stateFileName = YFile::JoinPath(YFile::GetCurrentDirectory(), YSetupStateFileName());
    YLoadInstallationState(stateDocument, stateFileName);
    YCheckInstallationState(stateDocument, YPath::GetParent(stateFileName));
    // A product whose uninstallation did not finish is no installed one.
    YRefuseUnfinishedUninstallation(stateDocument);
    // Read only after the checks above. installedTime must have the exact form: a state with a
    // time written otherwise ends the construction, since no update could be compared with it.
    mainPath = stateDocument.GetRequiredAttribute(YString("mainpath"));
    installedTime = ExactTime(stateDocument, "time", kState);
}

// Stops the worker while the members it uses are still alive; member destruction only begins after
// this body.
YUpdateInstaller::~YUpdateInstaller() { StopProcessing(); }

// True means that a download was in hand and has been cut off, so its item will not be installed.
// False means that no download was running: an installation under way goes on to its end, and the
// loops in ProcessSelected stop before the next item.
bool YUpdateInstaller::StopAfterItem() {
    const std::lock_guard<std::mutex> lock(downloadMutex_);
    // Set under the same lock that guards downloading_, so the answer and the worker's own check
    // after its downloads cannot contradict each other.
    stopAfterItem.store(true);
    if (!downloading_) return false;
    netCancel.Cancel();
    return true;
}

void YUpdateInstaller::StopProcessing() {
    // The cancel comes before the wait: a worker blocked in a network read polls no flag, and the
    // wait would otherwise last until that read timed out.
    netCancel.Cancel();
    processingThread.Terminate();
    processingThread.WaitFor(kYWaitForever);
}

void YUpdateInstaller::FindServerAddress() {
    // GetCachedAttribute gives the value that the HasAttribute just before it found, so nothing
    // that reads another attribute may come between the two calls.
    if (stateDocument.HasAttribute(YString("updateaddress"))) {
        YString address = stateDocument.GetCachedAttribute();
        if (stateDocument.HasAttribute(YString("updateaddressmac")))
            address = stateDocument.GetCachedAttribute();
        else
            address.AppendText("mac");
        serverHost = address;
        requestPath.Clear();
        // Splits at the first slash and makes the path ready for a query to be appended.
        // "host:8080/up" gives the host "host:8080" and the path "/up/?", so op=getindex is asked
        // as "/up/?op=getindex".
        const int32 slash = address.Find(u'/', 0);
        if (slash >= 0) {
            requestPath = address.Mid(slash, address.Length() - slash);
            serverHost = address.Mid(0, slash);
        }
        // An address without a slash has an empty path here and gets "/", hence the length test
        // before the last character is read.
        if (requestPath.Length() == 0 || requestPath[requestPath.Length() - 1] != u'/')
            requestPath.AppendText("/");
        requestPath.AppendText("?");
        // A host may name its port ("host:8080"); without one the port stays.
        const int32 colon = serverHost.Find(u':', 0);
        if (colon > 0 && colon + 1 < serverHost.Length()) {
            int64 port = 0;
            bool digits = true;
            for (int32 i = colon + 1; i < serverHost.Length() && digits; ++i) {
                digits = serverHost[i] >= u'0' && serverHost[i] <= u'9';
                port = port * 10 + (serverHost[i] - u'0');
                // Tested after each digit, so port stays small however long the text is. "70000"
                // fails at its last digit.
                if (port > 65535) digits = false;
            }
            // Only a number from 1 to 65535 is taken off the host. With anything else serverHost
            // keeps the colon and what follows, and serverPort is left alone.
            if (digits && port > 0) {
                serverPort = static_cast<uint16>(port);
                serverHost = serverHost.Mid(0, colon);
            }
        }
    } else {
        YString id = stateDocument.GetRequiredAttribute(YString("id"));
        id.AppendText("mac");
        serverHost = YString(kDefaultServer);
        // The path ends in "&", where the other branch ends in "?", so that DownloadFromServer can
        // append a query directly in both cases.
        requestPath = YFormat::Create(YString("/downloadupdate/?name={0}&")).Arg(id).GetResult();
    }
}

bool YUpdateInstaller::LoadUpdateIndex() {
    try {
        FindServerAddress();
    } catch (const YException&) {
        // A state that gives neither an address nor an "id" has no server to ask. noServer records
        // that apart from the message, and the method ends without an exception.
        noServer = true;
        feedback_.ShowError(YTranslate(YString("Sorry. This software does not support automatic updates.")),
                            YSetupFeedback::kOverWindow);
        return false;
    }

    YRefuseInstalledReleaseAhead(stateDocument, mainPath);
    std::string key;
    // MakerKey throws for a key that is there but cannot be used, so false here means that the
    // state has no "updatekey" at all.
    const bool signedOnly = MakerKey(&key);
    // Nothing of a server without a key would ever be installed here: it is
    // not even asked.
    if (!signedOnly && YActsWithAdministratorRights())
        Fail("The product's definition names no key of its maker (\"updatekey\"), so nothing could show that an "
             "update comes from its maker, and an installer with administrator rights neither searches for nor "
             "installs such updates. Install the product's new version with its own installer.");
    // The raw bytes are kept because the signature covers them as sent; they are parsed only after
    // it has been checked. kIndexLimit bounds how much a server can make this hold in memory.
    YMemoryStream reply;
    DownloadFromServer(YString("op=getindex"), reply, nullptr, kIndexLimit);
    if (signedOnly)
        CheckSignature(key, YString("op=getindexsignature"), reply, YTranslate(YString("the index of updates")));
    // The download and the signature check both move the position, and the parser has to start at
    // the first byte.
    reply.Seek(0, YStream::kBegin);
    try {
        // A reply without any markup is no index either.
        if (!indexDocument.Load(reply)) Fail("Could not connect the server. Please try again later.");
    } catch (const YException&) {
        Fail("Could not connect the server. Please try again later.");
    }
    // Who signed is settled by now; CheckIndexBinding settles whether this index is meant for this
    // product and current. indexSigned is set only after it returned, and DownloadAndInstallUpdate
    // relies on that flag.
    if (signedOnly) {
        indexSignedTime = CheckIndexBinding();
        indexSigned = true;
    } else {
        // Nothing says when an unsigned index was made: its entries are
        // judged by the clock.
        const int64 now = YDateTime::NowMicroseconds();
        // One clock reading serves all entries, so two entries with the same date cannot be judged
        // differently.
        const YString fault =
            EntryDateFault(indexDocument, [&](const YString& entry, const YSignedBinding::Time& dated) {
                return YSignedBinding::DatedAfterClockFault(entry, dated, now);
            });
        if (fault.Length() > 0) Fail("{0} Nothing is installed.", fault);
    }

    for (int32 i = 0; i < indexDocument.ChildCount(); ++i) {
        YXmlItem& item = *indexDocument.Child(i);
        if (!YIsInstallElement(item, "update")) continue;
        const YString timeText = item.GetRequiredAttribute(YString("time"));
        const YDateTime time = ExactTime(item, "time", kEntry);
        if (Number(item, "package") == 0) {
            // Strictly newer: an entry with the installed release's own time is not offered.
            if (installedTime.ToMicroseconds() < time.ToMicroseconds()) {
                CheckListed(item, timeText);
                // The list borrows a pointer into indexDocument, so that document must not be
                // reloaded or lose children while the lists are in use.
                updateList.Add(&item);
            }
            continue;
        }
        // The first test knows a package by its time text alone, whatever its name. A signed index
        // is also tested by name: with "Fonts" recorded at 12:00, an offer of "Fonts" from 10:00
        // matches no recorded time, yet PackageInstalledSince keeps it off the list.
        bool installed = false;
        for (int32 k = 0; k < stateDocument.ChildCount() && !installed; ++k) {
            const YXmlItem& record = *stateDocument.Child(k);
            if (!YIsInstallElement(record, "package")) continue;
            installed = YString::CompareNoCase(record.GetRequiredAttribute(YString("time")), 0, timeText, 0,
                                               0x7FFFFFFF) == 0;
        }
        if (!installed && !(signedOnly && PackageInstalledSince(item))) {
            CheckListed(item, timeText);
            packageList.Add(&item);
        }
    }

    // Whatever the index's order, the releases install oldest first, so the
    // product ends at the newest; two of one release time would leave which
    // one it ends at to the order again.
    const auto time = [](const YXmlItem* item) {
        // Parse is enough here, since each listed entry has already passed ExactTime.
        return YDateTime::Parse(item->GetRequiredAttribute(YString("time"))).ToMicroseconds();
    };
    const auto earlier = [&](const YXmlItem* a, const YXmlItem* b) { return time(a) < time(b); };
    std::stable_sort(updateList.begin(), updateList.end(), earlier);
    std::stable_sort(packageList.begin(), packageList.end(), earlier);
    // After the sort equal times are neighbours, so comparing each entry with the one before finds
    // any pair. Packages may share a time, because they do not replace one another as the
    // product's release.
    for (int32 i = 1; i < updateList.count; ++i)
        if (time(updateList[i - 1]) == time(updateList[i]))
            Fail("The index of updates offers two updates of the release {0} (\"{1}\" and \"{2}\"), so it does not "
                 "say which one the product ends at. Nothing is installed.",
                 updateList[i]->GetRequiredAttribute(YString("time")),
                 updateList[i - 1]->GetAttribute(YString("name"), YString()),
                 updateList[i]->GetAttribute(YString("name"), YString()));

    // A person's release recorded ahead of the clock (their own run may
    // install one, or their clock is behind) hides every update dated before
    // it: "No updates" would never end, and a package still offered says
    // nothing of them. An administrator's run stopped before.
    const bool offered = updateList.count > 0 || packageList.count > 0;
    // An empty text means that the installed release is not ahead of the clock.
    const YString ahead = YSignedBinding::TakenAfterClockFault(
        YTranslate(YString("The release installed (the state's \"time\")")),
        TimeOf(stateDocument, "time", installedTime), YDateTime::NowMicroseconds());
    if (ahead.Length() > 0) {
        const YString hidden =
            YFormat::Create(YTranslate(YString("{0}. No update dated before it is offered. If this computer's clock "
                                               "is behind, set it right and try again; otherwise, to mend it, install "
                                               "the product's current release over it with the product's own "
                                               "installer, or uninstall the product and install it again.")))
                .Arg(ahead)
                .GetResult();
        // With nothing to offer, this explanation is the result and ends the search as an error;
        // with something to offer, it is only shown and the search succeeds.
        if (!offered) throw YException(YString(), hidden, 0);
        feedback_.ShowInformation(hidden, YSetupFeedback::kOverWindow, false);
    }
    if (offered) return true;
    feedback_.ShowInformation(YTranslate(YString("No updates or packages are available at the moment.")),
                              YSetupFeedback::kOverWindow, false);
    return false;
}

int64 YUpdateInstaller::ListedSize(const YXmlItem& item) {
    // Works for signed and unsigned entries alike. Without a key, DownloadAndInstallUpdate also
    // uses the result as the most bytes it will read of the package.
    int64 size = 0;
    if (!ReadSize(item, &size))
        Fail("The index of updates gives no size in bytes of {0} (\"size\": decimal digits, at most 18), so it "
             "cannot be shown. Nothing is installed.",
             item.GetAttribute(YString("name"), YString()));
    return size;
}

bool YUpdateInstaller::MakerKey(std::string* key) {
    // There are three outcomes: false without a key, true with the key filled in, and an exception
    // for a key that cannot be read. A damaged key must never come back as false, because callers
    // would then treat the product as one without signed updates.
    if (!stateDocument.HasAttribute(YString("updatekey"))) return false;
    const YString text = stateDocument.GetCachedAttribute();
    // Installed over, the current release of the product names its own key.
    if (!YEd25519::KeyFromText(text, key))
        Fail("The product's definition names its maker's key (\"updatekey\") {0}. No update is installed: get the "
             "current installer of {1} from its maker and install it over the product, and its updates are then "
             "checked with the key it names.",
             YEd25519::NoKeyWords(text), stateDocument.GetAttribute(YString("name"), YString()));
    return true;
}

YString YUpdateInstaller::CheckIndexBinding() {
    // The product's name is compared first: a genuine signature by the same maker may belong to
    // another product's index. An index without "product" gives an empty name and is refused the
    // same way.
    const YString product = YInstallProductOf(stateDocument);
    const YString named = indexDocument.GetAttribute(YString("product"), YString());
    if (!Same(named, product))
        Fail("The index of updates was signed for the product \"{0}\", not for this one (\"{1}\"). Nothing is "
             "installed.",
             named, product);
    YDateTime signedTime;
    YDateTime expires;
    // This loop reports a time that is there but badly written, quoting it. What still fails in
    // the test below it is therefore a missing attribute, and that message can say so.
    for (const char* name : {"signed", "expires"})
        if (indexDocument.HasAttribute(YString(name))) ExactTime(indexDocument, name, "The index of updates");
    if (!ReadTime(indexDocument, "signed", &signedTime) || !ReadTime(indexDocument, "expires", &expires))
        Fail("The index of updates does not say when it was signed and until when it is valid (\"signed\" and "
             "\"expires\", UTC times), so it is not shown to be the maker's current one. Nothing is installed.");
    // Read once, so that the signing, expiry and record checks below all judge against the same
    // moment.
    const int64 nowTime = YDateTime::NowMicroseconds();
    const YSignedBinding::Time signing = TimeOf(indexDocument, "signed", signedTime);
    YString fault = YSignedBinding::SigningFault(YTranslate(YString("The index of updates")), signing,
                                                 TimeOf(indexDocument, "expires", expires), nowTime);
    // The entries are looked at only if the index's own times hold, since they are measured
    // against its signing time.
    if (fault.Length() == 0)
        fault = EntryDateFault(indexDocument, [&](const YString& entry, const YSignedBinding::Time& dated) {
            return YSignedBinding::DatedAfterSigningFault(entry, dated, YTranslate(YString("the index of updates")),
                                                          signing);
        });
    if (fault.Length() > 0) Fail("{0} Nothing is installed.", fault);
    YDateTime now;
    now.SetFromMicroseconds(nowTime);
    // An index is still valid at the very moment it names; only a later clock refuses it.
    if (expires.ToMicroseconds() < nowTime)
        Fail("The index of updates was valid until {0} UTC, and it is now {1} UTC: the update server sent an index "
             "that has expired. Nothing is installed.",
             indexDocument.GetAttribute(YString("expires"), YString()), now.ToText());
    YDateTime accepted;
    // The record is absent until an update from a signed index has been installed. Without it no
    // index counts as older, and both checks that use accepted are skipped.
    const bool recorded = stateDocument.HasAttribute(YString("updateindexsigned"));
    // A record that cannot be read holds no index back: none is taken.
    if (recorded && !ReadTime(stateDocument, "updateindexsigned", &accepted))
        FailRecord(YFormat::Create(YTranslate(YString("The installation state names the index of updates it last "
                                                      "installed from in a form that is no time "
                                                      "(\"updateindexsigned\": \"{0}\"), so no index is shown to "
                                                      "be newer.")))
                       .Arg(stateDocument.GetAttribute(YString("updateindexsigned"), YString()))
                       .GetResult(),
                   stateFileName);
    // A record that lies ahead of the clock came from an index signed so
    // (no run takes one now): every genuine index would look older.
    if (recorded) {
        fault = YSignedBinding::DatedAfterClockFault(
            YTranslate(YString("The index of updates this product last installed from (its state's "
                               "\"updateindexsigned\")")),
            TimeOf(stateDocument, "updateindexsigned", accepted), nowTime);
        if (fault.Length() > 0) FailRecord(fault, stateFileName);
    }
    // An index signed at the recorded moment passes, so the same index can serve again, for
    // example to install a package left out the first time. With 12:00 recorded, 11:59 is refused
    // and 12:00 accepted.
    if (recorded && signedTime.ToMicroseconds() < accepted.ToMicroseconds())
        Fail("The index of updates was signed at {0} UTC, before the index this product last installed from ({1} "
             "UTC): the update server sent an older index. Nothing is installed.",
             indexDocument.GetAttribute(YString("signed"), YString()),
             stateDocument.GetAttribute(YString("updateindexsigned"), YString()));
    // Returned as text to be written into the state when an item is installed. Looking at an index
    // does not move the record.
    return indexDocument.GetAttribute(YString("signed"), YString());
}

bool YUpdateInstaller::PackageInstalledSince(const YXmlItem& item) {
    // Tells whether a package of this exact name is recorded with the entry's time or a later one.
    // Records of other names are skipped before their time is read, so an unreadable time there
    // does no harm; in a record of the same name it throws.
    const YString name = item.GetAttribute(YString("name"), YString());
    const YDateTime time = ExactTime(item, "time", kEntry);
    for (int32 k = 0; k < stateDocument.ChildCount(); ++k) {
        const YXmlItem& record = *stateDocument.Child(k);
        if (!YIsInstallElement(record, "package") || !Same(record.GetAttribute(YString("name"), YString()), name))
            continue;
        if (ExactTime(record, "time", kState).ToMicroseconds() >= time.ToMicroseconds()) return true;
    }
    return false;
}

void YUpdateInstaller::CheckSignature(const std::string& key, const YString& query, YMemoryStream& bytes,
                                      const YString& what) {
    // Fetches the signature with a second query and verifies it over the complete content of
    // bytes. Returning normally is the only sign of success; each failure throws and names what
    // was being checked.
    YMemoryStream reply;
    try {
        // No more than a signature is read of it.
        DownloadFromServer(query, reply, nullptr, int64(YEd25519::kSignatureSize));
    } catch (const YException& e) {
        // An exit that cancelled the request must stay recognisable as one, so it passes through
        // before any wording about a missing signature.
        if (downloadCut_.load()) throw;
        // These codes are set by DownloadFromServer. They are told apart because an answer that
        // was cut off says nothing about whether the server has a signature.
        if (e.Code() == kOverLimit || e.Code() == kTooLate)
            Fail("The update server's answer for the signature of {0} was cut off, so it is not shown to come from "
                 "the product's maker: {1} Nothing is installed.",
                 what, e.Message());
        // A signature sent in a form that cannot be read whole is no missing one.
        if (e.Code() == kAnswerRefused)
            Fail("The update server's answer for the signature of {0} was refused, so it is not shown to come from "
                 "the product's maker: {1} Nothing is installed.",
                 what, e.Message());
        Fail("The update server sent no signature of {0}, so it is not shown to come from the product's maker. "
             "Nothing is installed.",
             what);
    }
    // The limit above only rules out too many bytes; a shorter answer gets this far and is caught
    // by the length.
    const std::string signature = Bytes(reply);
    if (signature.size() != YEd25519::kSignatureSize)
        Fail("The signature of {0} that the update server sent is no signature: it is not 64 bytes long. Nothing "
             "is installed.",
             what);
    const std::string signedBytes = Bytes(bytes);
    if (!YEd25519::Verify(key, signedBytes.data(), signedBytes.size(), signature))
        Fail("The signature of {0} does not hold for the key of the product's maker: someone else signed it, or it "
             "was changed after it was signed. Nothing is installed.",
             what);
}

// Appends query to requestPath, which must have been set by FindServerAddress. Blocks go to output
// as they arrive, so after an exception it may hold part of an answer and must not be used. bar
// may be null.
void YUpdateInstaller::DownloadFromServer(const YString& query, YStream& output, YInstallProgress* bar, int64 limit) {
    YHTTPStream http;
    http.SetCancel(&netCancel);
    if (bar != nullptr) bar->SetFileBar(0, 100, 0);
    YString path = requestPath;
    path.Append(query);
    YHTTPAnswer answer(http, limit, requestDeadline);
    // No single wait lasts longer than a socket's own, the deadline's end
    // aside.
    const int32 wait = std::min<int32>(requestDeadline, YSocketStream::kDefaultTimeout);
    http.SetTimeouts(wait, wait);
    // Marks the failure as the result of a cancel before throwing. ProcessSelected reads
    // downloadCut_ to end quietly, and CheckSignature to leave the exception alone.
    const auto cutOff = [this]() {
        downloadCut_.store(true);
        Fail("The download from the update server has been stopped.");
    };
    try {
        http.Get(serverHost, path, nullptr, serverPort);
    } catch (const YException&) {
        // A cancelled request surfaces as an ordinary network error, so each handler asks
        // netCancel first; otherwise leaving the program would be reported as a missing internet
        // connection.
        if (netCancel.IsCancelled()) cutOff();
        YString message = YTranslate(YString("Could not connect to the update server. The computer probably does "
                                             "not have internet access. Please check "));
        message.AppendText(kWebSite);
        message.Append(YTranslate(YString(" for potential updates.")));
        throw YException(YString(), message, 0);
    }
    try {
        if (!answer.Execute(kRedirects)) Fail("Could not download a file from the update server.");
        // The bar gets a total of 0 when the server announced no length.
        const int64 expected = answer.Announced() > 0 ? answer.Announced() : 0;
        uint8 block[kReadBlock];
        for (int32 count; (count = answer.ReadSome(block, kReadBlock)) > 0;) {
            output.Write(block, count);
            if (bar != nullptr) bar->SetFileBar(0, expected, answer.Arrived());
        }
    } catch (const YHTTPAnswerCut& e) {
        if (netCancel.IsCancelled()) cutOff();
        YString message = e.Words(YTranslate(YString("The update server")));
        // Some of it arrived: none of that counts.
        if (e.GetWhy() == YHTTPAnswerCut::kSentPastBound) message.Append(YTranslate(YString(" Nothing of it is used.")));
        // The code tells callers why the answer was cut: kTooLate for the deadline, kOverLimit for
        // the other reasons. DownloadAndInstallUpdate turns the second into its message about a
        // package that is too large.
        throw YException(YString(), message, e.GetWhy() == YHTTPAnswerCut::kLate ? kTooLate : kOverLimit);
    } catch (const YException&) {
        if (netCancel.IsCancelled()) cutOff();
        // Passed on unchanged, code included: CheckSignature tests for kAnswerRefused, which this
        // method does not set itself.
        throw;
    }
    // A reply cut off by the deadline is no reply.
    if (answer.Late()) Fail("Could not download a file from the update server.");
}

// Runs on the worker thread and lets no exception out. The result is 1 only when a downloaded item
// asked for a restart; a failure gives 0 with errorText filled, so the caller must look at
// errorText to tell it from success.
int32 YUpdateInstaller::ProcessSelected() {
    try {
        // A person's product is updated with the person's rights.
        const YActAsProductPerson person(mainPath, YActAsProductPerson::kWholeRun);
        // Comes after the change of rights, so the folder is judged with the rights that the
        // installation will use.
        YRefuseSharedFolder(mainPath);
        // A carried update is already in hand, so there is no download, and the lists are not
        // looked at. The result is 0 even if it asks for a restart.
        if (localUpdateInformation != nullptr) {
            if (localPackageStream == nullptr) Fail("The update has not been downloaded correctly. Please try again.");
            OnItemStarting(*localUpdateInformation);
            InstallUpdate(*localUpdateInformation, *localPackageStream);
            ++itemsInstalled;
            return 0;
        }
        for (int32 i = 0; i < updateList.count; ++i) {
            // Termination ends the run with an error text, while stopAfterItem ends it as a normal
            // finish. Both are asked only between items here; within an item the network cancel
            // and InstallUpdate's stop function take over.
            if (processingThread.IsTerminated()) Fail(kStopped);
            if (stopAfterItem.load()) return 0;
            OnItemStarting(*updateList[i]);
            // Any exception leaves the loop, so later updates are not tried after one has failed.
            // Those installed before it stay and are counted in itemsInstalled.
            const bool restart = DownloadAndInstallUpdate(*updateList[i]);
            ++itemsInstalled;
            // The count is raised before this return, so the item that asks for the restart is
            // included. The items after it wait for the next run.
            if (restart) return 1;
        }
        for (int32 j = 0; j < packageList.count; ++j) {
            if (processingThread.IsTerminated()) Fail(kStopped);
            if (stopAfterItem.load()) return 0;
            // Only packages can be left out one by one; every update in the list is installed, in
            // order of release.
            if (!IsPackageMarked(j)) continue;
            OnItemStarting(*packageList[j]);
            const bool restart = DownloadAndInstallUpdate(*packageList[j]);
            ++itemsInstalled;
            if (restart) return 1;
        }
    } catch (...) {
        // A download the person's exit cut off ends the processing as that
        // exit does, without an error: nothing of its item was installed.
        if (downloadCut_.load()) return 0;
        // Whatever ended the processing (running out of memory, a thread the
        // system would not start) is the window's to report: the item in
        // hand was undone as it unwound, and the end notification goes out.
        errorText = YWorkerFailureText();
    }
    return 0;
}

// Goes from the cheap refusals to the costly steps: key, signed index, entry data, download, size
// and digest, signature, and only then InstallUpdate. Up to that call no file of the product is
// touched.
bool YUpdateInstaller::DownloadAndInstallUpdate(YXmlItem& item) {
    const YString name = item.GetRequiredAttribute(YString("name"));
    if (progress != nullptr) {
        progress->SetInfoText(YFormat::Create(YTranslate(YString("<b>Installing {0}..."))).Arg(name).GetResult(), true);
        progress->SetItemText(YFormat::Create(YTranslate(YString("Downloading {0}..."))).Arg(name).GetResult());
    }
    std::string key;
    const bool signedOnly = MakerKey(&key);
    if (!signedOnly && YActsWithAdministratorRights())
        Fail("The product's definition names no key of its maker (\"updatekey\"), so nothing shows that {0} comes "
             "from its maker, and an installer with administrator rights installs no such update. Install the "
             "product's new version with its own installer.",
             name);
    // A key alone is not enough, because size and digest below are taken from the index entry and
    // prove nothing unless the index itself was verified.
    if (signedOnly && !indexSigned)
        Fail("The index of updates that offered {0} was not shown to come from the product's maker. Nothing is "
             "installed.",
             name);
    int64 size = -1;
    std::string digest;
    if (signedOnly) {
        if (!EntryBinding(item, &size, &digest))
            Fail("The signed index names no exact size and SHA-256 digest of {0} (\"size\" and \"sha256\"), so "
                 "no package can be shown to be the one its maker signed for it. Nothing is installed.",
                 name);
        // Asked again because the state changes during a run. If an index lists the same package
        // twice with one time, both are listed at first; the first adds its record, and the second
        // is refused here.
        if (Number(item, "package") != 0 && PackageInstalledSince(item))
            Fail("{0} is already installed in this or a later version. Nothing is installed.", name);
    } else {
        // Unsigned, the package is still read no further than its entry's size.
        size = ListedSize(item);
    }
    // The server is asked by file name without extension: "fix12.pkg" becomes updatename=fix12.
    // The signature query below uses the same name.
    const YString updateName = YPath::RemoveExtension(item.GetRequiredAttribute(YString("filename")));
    YString query("op=getupdate&updatename=");
    query.Append(updateName);
    YMemoryStream package;
    {
        // From here until the check after the downloads, StopAfterItem may cut this item off. That
        // stretch includes the signature's download as well as the package's.
        const std::lock_guard<std::mutex> lock(downloadMutex_);
        downloading_ = true;
    }
    // Clears the flag however the function is left. Without it an exception during the download
    // would leave downloading_ set, and a later StopAfterItem would claim to have cut off a
    // download that is over.
    struct Downloaded {
        YUpdateInstaller& self;
        ~Downloaded() {
            const std::lock_guard<std::mutex> lock(self.downloadMutex_);
            self.downloading_ = false;
        }
    } downloaded{*this};
    try {
        // The entry's size is the limit: for an entry of 1000 bytes, a longer answer ends in
        // kOverLimit instead of filling memory.
        DownloadFromServer(query, package, progress, size);
    } catch (const YException& e) {
        if (e.Code() != kOverLimit) throw;
        if (!signedOnly)
            Fail("The package of {0} is larger than its entry in the index of updates names. {1} Nothing is "
                 "installed.",
                 name, e.Message());
        Fail("The package of {0} is larger than its signed entry names, so it is not the one its maker signed for "
             "it. {1} Nothing is installed.",
             name, e.Message());
    }
    if (signedOnly) {
        // The bytes are compared before anything else is done with them.
        const int64 got = package.GetSize();
        package.Seek(0, YStream::kBegin);
        const std::string gotDigest =
            YSHA256::Digest(got == 0 ? nullptr : package.GetData(), size_t(got));
        // The limit only stops an answer that is too long. One of 900 bytes for an entry of 1000
        // arrives without complaint and is refused here.
        if (got != size || gotDigest != digest)
            throw YException(
                YString(),
                YFormat::Create(YTranslate(YString(
                                    "The package of {0} that the update server sent is not the one the signed index "
                                    "names: it has {1} bytes and the SHA-256 digest {2}, where the index names {3} "
                                    "bytes and {4}. Nothing is installed.")))
                    .Arg(name)
                    .ArgInt64(got)
                    .Arg(YSHA256::HexText(gotDigest))
                    .ArgInt64(size)
                    .Arg(YSHA256::HexText(digest))
                    .GetResult(),
                0);
        YString signatureQuery("op=getupdatesignature&updatename=");
        signatureQuery.Append(updateName);
        // Checks the package's own signature as well, over the same bytes whose digest was just
        // compared.
        CheckSignature(key, signatureQuery, package, name);
    }
    {
        // An exit that came while the downloads were in hand was told that
        // this item is not installed.
        const std::lock_guard<std::mutex> lock(downloadMutex_);
        // Clearing the flag and asking for the cancel happen under one lock. An exit before this
        // point was told true and is honoured here; one after it is told false, and the item is
        // installed to its end.
        downloading_ = false;
        if (netCancel.IsCancelled()) {
            downloadCut_.store(true);
            Fail("The download from the update server has been stopped.");
        }
    }
    return InstallUpdate(item, package);
}

// Returns whether the item wants a restart. The steps depend on their order: refusals, merging the
// package's trees into the state, replacing files under a run, updating the record, writing the
// state, Commit. Messages and the program to run come after Commit, so they speak only of an
// update that is in place.
bool YUpdateInstaller::InstallUpdate(YXmlItem& item, YStream& packageStream) {
    // Whatever road the item came by, the carried update's too.
    YRefuseInstalledReleaseAhead(stateDocument, mainPath);
    const bool isPackage = Number(item, "package") != 0;
    if (!isPackage) {
        const YDateTime time = ExactTime(item, "time", kEntry);
        // installedTime moves forward with each update: with 10:00 installed, entries of 11:00 and
        // 12:00 both pass in that order, but not in reverse.
        if (time.ToMicroseconds() <= installedTime.ToMicroseconds()) Fail("This update is already installed.");
    }
    const YString name = item.GetRequiredAttribute(YString("name"));
    if (progress != nullptr)
        progress->SetInfoText(YFormat::Create(YTranslate(YString("<b>Installing <i>{0}</i>..."))).Arg(name).GetResult(),
                              true);
    // The program to run stays inside the main folder.
    if (item.HasAttribute(YString("execute"))) YCheckInstallRelativePath(item.GetCachedAttribute());

    YLargeResourceLibrary package;
    try {
        // The digest and signature checks may have moved the position, so the stream is rewound
        // before its index is read.
        packageStream.Seek(0, YStream::kBegin);
        package.LoadIndex(packageStream);
    } catch (const YException&) {
        Fail("The update has not been downloaded correctly. Please try again.");
    }
    if (progress != nullptr)
        progress->SetItemText(YFormat::Create(YTranslate(YString("Installing {0}..."))).Arg(name).GetResult());

    // Components the package has no tree for keep theirs, whose data lie in
    // another library: they are not installed again.
    const int32 merged = MergeComponents(stateDocument, package);
    // The state now holds trees that came from the package, so it is checked again as a whole
    // before any of its paths is used to write a file.
    YCheckInstallationState(stateDocument, mainPath);

    // Undoes what it did if it is destroyed without Commit, so an exception anywhere below puts
    // the product's files back.
    YInstallRun run;
    run.Begin(mainPath);
    // Every entry is read and checked before the first file is replaced.
    run.deferRenames = true;
    // A file the person changed since it was installed, or one the product
    // never made, is kept beside the new one.
    std::vector<YInstallRecordItem> record;
    // A state without a record stays without one: this flag also decides whether a record is
    // written at the end.
    const bool recorded = YReadInstallRecord(stateDocument, record);
    if (recorded) {
        // Works on a copy, so that nothing YKnowStateFiles does to the list for this run ends up
        // in the record that is written back.
        std::vector<YInstallRecordItem> known = record;
        YKnowStateFiles(known, stateFileName, stateDocument.GetAttribute(YString("name"), YString()));
        run.KnowEarlier(known);
    }
    // context outlives this call, but run and stop are locals. Both pointers must be cleared on
    // the normal path and on the failing one, or they would dangle until the next item.
    context.run = &run;
    context.itemText = context.fileBar = context.totalBar = progress;
    // Lets a termination end the work in the middle of an item; the run then undoes what had been
    // replaced.
    const std::function<bool()> stop = [this]() { return processingThread.IsTerminated(); };
    context.stopRequested = &stop;
    context.stopText = YTranslate(YString(kStopped));
    try {
        YInstallFiles(context, stateDocument, &package, false, merged);
        // The large entries' digests end here: the record below needs them.
        run.Verify();
    } catch (...) {
        context.run = nullptr;
        context.stopRequested = nullptr;
        throw;
    }
    context.run = nullptr;
    context.stopRequested = nullptr;

    if (progress != nullptr) progress->SetItemText(YTranslate(YString("Updating installation state...")));
    // The record keeps what is still there and gains what the update made.
    if (recorded) {
        // Paths are compared by YInstallRecordKey throughout, never by their text, so the
        // deletions, the index below and the new items must all use the same key.
        std::unordered_set<std::string> deleted;
        for (const YString& path : context.deleted) deleted.insert(YInstallRecordKey(path));
        if (!deleted.empty())
            record.erase(std::remove_if(record.begin(), record.end(),
                                        [&](const YInstallRecordItem& item) {
                                            return deleted.count(YInstallRecordKey(item.path)) != 0;
                                        }),
                         record.end());
        // Built after the deletions, because erasing moves the positions it stores. Example: a
        // record of a and b, with a deleted and b and c made, shrinks to b, then has b replaced
        // and c appended.
        std::unordered_map<std::string, size_t> at;
        for (size_t i = 0; i < record.size(); ++i) at[YInstallRecordKey(record[i].path)] = i;
        for (const YInstallRecordItem& made : run.record.Items()) {
            const auto found = at.find(YInstallRecordKey(made.path));
            if (found == at.end()) {
                // The new position is registered at once, so a second item with the same key
                // replaces this one instead of adding a duplicate.
                at[YInstallRecordKey(made.path)] = record.size();
                record.push_back(made);
                continue;
            }
            YInstallRecordItem& old = record[found->second];
            YInstallRecordItem again = made;
            // The new item replaces the old one, but first takes over from it what YKeepKeptName
            // carries across; assigning made directly would lose that.
            YKeepKeptName(again, old);
            old = again;
        }
        YWriteInstallRecord(stateDocument, record);
    }
    YString keptNote;
    for (const auto& one : run.kept) keptNote.Append(YFormat::Create(YString("\n{0}")).Arg(one.second).GetResult());

    // A package leaves a copy of its index entry under the name "package", which is what
    // LoadUpdateIndex and PackageInstalledSince look for later. An update leaves only its time, as
    // the product's new release.
    if (isPackage)
        AppendCopy(stateDocument, item)->SetName(YString("package"));
    else
        stateDocument.SetAttribute(YString("time"), item.GetRequiredAttribute(YString("time")));
    // No index signed before this one is taken from the server again.
    if (indexSigned && &item != localUpdateInformation && indexSignedTime.Length() > 0)
        stateDocument.SetAttribute(YString("updateindexsigned"), indexSignedTime);
    // Written while the run is still open: if this fails, the files go back too, and the state on
    // disk never describes files that are not there.
    YWriteInstallationState(run, stateDocument, stateFileName);
    run.Commit();
    // The next update of this run is judged against the release it left.
    if (!isPackage) installedTime = YDateTime::Parse(stateDocument.GetRequiredAttribute(YString("time")));

    if (keptNote.Length() > 0)
        feedback_.ShowInformation(
            YFormat::Create(YTranslate(YString("Your own versions of files that the update replaces are kept beside "
                                               "the new ones:{0}")))
                .Arg(keptNote)
                .GetResult(),
            YSetupFeedback::kOverWindow, false);
    if (item.HasAttribute(YString("showinfo")))
        feedback_.ShowInformation(item.GetCachedAttribute(), YSetupFeedback::kOverWindow, true);
    const bool restart = Number(item, "restart") != 0;
    // Shown only for downloaded items; for a carried update the wish for a restart is just handed
    // back to the caller.
    if (restart && localUpdateInformation == nullptr)
        feedback_.ShowInformation(
            YTranslate(YString("The update requires the installer to exit. Please run the update installer again later.")),
            YSetupFeedback::kOverWindow, false);
    // Started last, when the new files and state are in place, with the main folder as working
    // directory. Its path was checked to be relative before anything was installed. HasAttribute
    // is asked again because GetCachedAttribute gives the attribute found last.
    if (item.HasAttribute(YString("execute")))
        YFile::Execute(YFile::JoinPath(mainPath, item.GetCachedAttribute()), nullptr, mainPath, !restart);
    return restart;
}
