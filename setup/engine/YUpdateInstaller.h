#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/YThread.h"
#include "core/YDateTime.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YStream.h"
#include "io/YXmlItem.h"
#include "net/YNetCancel.h"
#include "setup/engine/YInstallLog.h"

class YMemoryStream;
class YSetupFeedback;

// The update installer without its window: asks the update server for the
// index of updates and packages, decides what is offered, downloads the
// chosen items and installs each one into the installed product, recording
// it in "setup.state".
//
// The protocol: HTTP/1.0 GET requests to the update server on port 80, the
// request path followed by "op=getindex" for the index (an XML document
// whose "update" children describe the items) or by
// "op=getupdate&updatename=" and an item's file name for its package (a
// large resource library in the format of the setup definition). Values go
// into the query as they stand.
//
// Signatures: where the product's definition names its maker's Ed25519
// public key ("updatekey", 64 hexadecimal digits), the index and each
// package are installed only with the maker's signature over their exact
// bytes: 64 bytes, the reply to "op=getindexsignature" and to
// "op=getupdatesignature&updatename=" and the item's name (a server keeps
// them beside the files, as "<file>.sig"). A run with administrator rights
// installs nothing from the server without them, so a product of the
// administrator's whose definition names no key gets no update from there,
// and its server is not asked; any other run without a key keeps the
// protocol above. Every answer is capped before it is read (the index at
// kIndexLimit, a signature at 64 bytes).
//
// What a key binds: the signed index names, on its root element, the
// product it was signed for ("product": the state's "id", or its "name"
// without one), when it was signed ("signed") and until when it is valid
// ("expires"), both UTC times as "time" is written. An index signed for
// another product, one signed later than the clock
// (YSignedBinding::kClockAllowance aside), one valid until no later than it
// was signed, one with an entry dated after it was signed, one past its
// expiry, and one signed before the index this product installed from last
// (the state's "updateindexsigned", written with the state of every item
// installed from a signed index) are refused before anything is listed,
// naming both times; so is every index while that record is no time or
// lies later than the clock, the words naming how to mend it. An unsigned
// index with an entry dated later than the clock is refused too. A release
// the product had (the state's "time" or "newestrelease") lying later than
// the clock keeps counting: with administrator rights nothing is searched
// for or installed over it (YRefuseInstalledReleaseAhead); in a person's
// run, where nothing is offered the words say so and how to mend it
// instead of "No updates", and where a package is still offered they come
// in a box before the offer. Each entry names its package's exact
// "size" in bytes and its SHA-256 digest ("sha256", 64 hexadecimal
// digits): no more than that size is read, and a package that differs is
// refused, naming the entry, before anything else is done with it. A
// package entry is offered and installed only where no package of its name
// is installed in that or a later "time".
//
// An update is identified by its release "time" and offered when it is later
// than the installed release; every offered update is installed, oldest
// first whatever the index's order, so the product ends at the newest (an
// index offering two of one time is refused). A package ("package" not 0)
// is offered unless a "package" element of the state records its "time";
// only the marked ones are installed, oldest first too.
//
// The window derives from this class: it answers IsPackageMarked from its
// packages list box, shows the lists, and stops the processing thread in its
// own destructor (StopProcessing), because the thread calls back into it.
class YUpdateInstaller {
public:
    static constexpr int32 kRedirects = 5;
    static constexpr int32 kReadBlock = 1024;
    static constexpr uint16 kServerPort = 80;
    // The overall time a request may take, besides the read time-out.
    static constexpr int32 kRequestDeadline = 120000;
    // The most bytes the index of updates may have (4 MiB); a longer
    // answer is cut off and refused.
    static constexpr int64 kIndexLimit = int64(4) << 20;
    // The update server used when the state names none.
    static const char* const kDefaultServer;
    // The web site that the connection message points to.
    static const char* const kWebSite;

    // The worker that installs the chosen items, one after the other. Set
    // window, add the end handler to NotifyEvent() with the processor set,
    // and Start; Terminate lets the item in hand finish and stops before
    // the next one.
    class YProcessingThread : public YThread {
    public:
        ~YProcessingThread() override;
        YUpdateInstaller* window = nullptr;

    protected:
        // The result of ProcessSelected.
        int32 Thread() override;
    };

    // Loads "setup.state" from the current folder with its "mainpath" and
    // its release "time" (both required). The feedback is borrowed; it is
    // called from the processing thread too.
    explicit YUpdateInstaller(YSetupFeedback& feedback);
    virtual ~YUpdateInstaller();
    YUpdateInstaller(const YUpdateInstaller&) = delete;
    YUpdateInstaller& operator=(const YUpdateInstaller&) = delete;

    // Finds the server address, fetches the index (at most kIndexLimit
    // bytes) and fills the update and
    // package lists. True when something is offered (the window then
    // rebuilds its lists and its summary). False after an error box "Sorry.
    // This software does not support automatic updates." when the state
    // names no server, or after an information box "No updates or packages
    // are available at the moment."; the window then ends its modal loop
    // with 1. Transfer failures, an index that is no XML ("Could not
    // connect the server. Please try again later."), items without a
    // readable "time" and offered items without a "name" or a readable
    // "size", and two offered updates of one release time, throw; items
    // listed before stay listed. The lists are in release order. Where the
    // definition names a key, an index without its maker's signature throws,
    // naming why, before anything is listed; where it names none, a thread
    // with administrator rights throws before it asks the server anything.
    bool LoadUpdateIndex();
    // The size in bytes of the download an offered entry names ("size":
    // decimal digits alone, at most 18); throws, naming the entry, where it
    // names none such. LoadUpdateIndex offers no entry without it, nor one
    // without a "name".
    static int64 ListedSize(const YXmlItem& item);
    // The first step of LoadUpdateIndex: serverHost and requestPath from
    // the state's "updateaddress" ("updateaddressmac" when both are there,
    // else "mac" appended; split at its first '/'; the path ends in "/?")
    // or, without it, the default server and the product's "id" (required).
    void FindServerAddress();

    // One request: the reply body to the request path followed by query is
    // appended to output. A host that cannot be reached, or a final status
    // outside 200..299 after up to five redirections, throws before
    // anything is written. The body is not checked: a connection that ends
    // early leaves what arrived. When a progress is given its file bar
    // starts at 0 of 100 and then shows the bytes received of the reply's
    // Content-Length (0 without one) after every block.
    //
    // A limit of 0 or more is the most bytes the body may have: a reply
    // that announces more throws before its body is read, and one that
    // sends more is cut off when it passes it, naming the limit and what
    // arrived; output then holds at most the limit. The whole request ends
    // at requestDeadline, naming how many bytes had arrived (of how many
    // announced), and at once when netCancel is cancelled. A cut-off for
    // the limit throws with the code kOverLimit, one for the deadline with
    // kTooLate; a reply whose end cannot be told keeps its own words and
    // code (kAnswerRefused).
    void DownloadFromServer(const YString& query, YStream& output, YInstallProgress* progress = nullptr,
                            int64 limit = -1);
    static constexpr int32 kOverLimit = -2;
    static constexpr int32 kTooLate = -3;

    // The body of the processing thread: the local update alone, or every
    // offered update and then every marked package, each downloaded and
    // installed, checking for a stop request before each item and each
    // entry; a stop leaves "The installation of updates has been stopped."
    // in errorText. 1 when an
    // item requires the installer to exit (processing stops after it),
    // otherwise 0. Any failure (out of memory included) stops the processing
    // and leaves its message (YWorkerFailureText) in errorText; it never
    // throws.
    int32 ProcessSelected();
    // Downloads the item's package ("filename" without folders and
    // extension is the update name) and installs it; InstallUpdate's result.
    // Where the definition names a key, or the run has administrator
    // rights, first throws, naming why, unless the index's signature held
    // (LoadUpdateIndex), its entry names the package's size and digest (no
    // more than that size is read) and the package has them, and the
    // package's signature holds. Signed or not, no more of the package is
    // read than its entry's "size".
    bool DownloadAndInstallUpdate(YXmlItem& item);
    // Installs one package (the stream stays the caller's) into the product
    // and records it in "setup.state", as one run that is undone whole when
    // anything fails (a damaged entry, a stop request between entries: "The
    // installation of updates has been stopped."); then shows the item's "showinfo",
    // tells when it needs the installer to exit, and runs its "execute".
    // True when its "restart" is not 0.
    bool InstallUpdate(YXmlItem& item, YStream& packageStream);

    // Whether the index-th package of packageList is marked for installing.
    // Called from the processing thread.
    virtual bool IsPackageMarked(int32 index) = 0;
    // Told on the processing thread before each item it installs (the
    // local update too), so that the window can show which one.
    virtual void OnItemStarting(YXmlItem& item) {}

    // --- The window's members that the update side uses ---
    YXmlItem stateDocument;
    // Where stateDocument was loaded from and is written to.
    YString stateFileName;
    YString mainPath;
    // The installed release: the state's "time", which each update this run
    // installs moves on. An update no later than it is not installed.
    YDateTime installedTime;
    YXmlItem indexDocument;
    // Set by LoadUpdateIndex when the state names no server to ask.
    bool noServer = false;
    // Set by LoadUpdateIndex where the maker's signature of the index held.
    bool indexSigned = false;
    // The signed index's "signed" time as it stands, recorded in the state
    // with each item installed from it.
    YString indexSignedTime;
    // Set once by LoadUpdateIndex.
    YString serverHost;
    YString requestPath;
    uint16 serverPort = kServerPort;
    // Milliseconds a request may take in all; a server that trickles its
    // reply ends at it.
    int32 requestDeadline = kRequestDeadline;
    // Point into indexDocument; they own nothing.
    YList<YXmlItem*> updateList;
    YList<YXmlItem*> packageList;
    // Offered updates plus marked packages, kept by the window's summary.
    int32 itemCount = 0;
    // The update that the installer itself carries, and the stream of its
    // own setup definition: both set, or neither.
    YXmlItem* localUpdateInformation = nullptr;
    YStream* localPackageStream = nullptr;
    YInstallContext context;
    // The window's info line, file line and bars; may be null.
    YInstallProgress* progress = nullptr;
    // The message that ended the processing; empty on success.
    YString errorText;
    // Set by the person's exit during processing (StopAfterItem): the item
    // in hand is installed whole, and the processing ends before the next
    // one without an error.
    std::atomic<bool> stopAfterItem{false};
    // The person's exit during processing: sets stopAfterItem and, where
    // the item in hand is still being downloaded, cuts its download off at
    // once (the item is then not installed) and answers true.
    bool StopAfterItem();
    // Ends the request in hand at once and every later one; the person's
    // exit and StopProcessing cancel it. Any thread may.
    YNetCancel netCancel;
    // Items the processing installed whole.
    std::atomic<int32> itemsInstalled{0};

protected:
    // The maker's public key the state names; false where it names none.
    // Throws, naming the attribute, where it names one that is malformed.
    bool MakerKey(std::string* key);
    // Downloads the signature that query asks for and throws, naming what
    // (the index, an update's name) and why, unless it is the maker's
    // signature over bytes.
    void CheckSignature(const std::string& key, const YString& query, YMemoryStream& bytes, const YString& what);
    // Throws, naming why, unless the signed index is for this product,
    // within its validity and not older than the one installed from last;
    // the index's "signed" time.
    YString CheckIndexBinding();
    // Whether a package of the item's name is recorded in the item's "time"
    // or a later one.
    bool PackageInstalledSince(const YXmlItem& item);

    // Stops and waits for the processing thread, cutting off its download;
    // the window's destructor calls it before its own members go.
    void StopProcessing();

    YSetupFeedback& feedback_;
    // Set where netCancel cut off a download: the processing then ends
    // without an error.
    std::atomic<bool> downloadCut_{false};
    // Guards downloading_: an exit either cuts the downloads of the item in
    // hand off or comes after them.
    std::mutex downloadMutex_;
    bool downloading_ = false;

public:
    // Last, so that it stops before the members it uses go away.
    YProcessingThread processingThread;
};
