/*
 * Speaks HTTP/1.0 over the TCP stream it derives from. Get, GetURL and Post store the request and
 * connect at once; Execute then sends it, reads the reply header and follows redirections, each
 * over a new connection. Extra request headers must be added between those two steps, because
 * preparing a request clears them. After Execute the stream stands at the first byte of the body,
 * and GetHeader searches the reply headers, which are kept sorted by name for it.
 */
#include "net/YHTTPStream.h"

#include <cstdint>
#include <cstring>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YListSort.h"
#include "core/YPathText.h"
#include "core/YSharedBuffer.h"
#include "core/YStreamReaderState.h"
#include "core/YTranslation.h"
#include "io/YPath.h"

namespace {

// Never returns, which lets GetHeader end in this call without a return value. Callers see one
// error code for a malformed header and a missing one.
[[noreturn]] void ThrowReplyError(const char* message) {
    throw YException("", YTranslate(message), YException::kHttpHeaderMissing);
}

bool IsSuccess(int32 status) {
    return status >= 200 && status <= 299;
}

int32 CompareNames(const YString& a, const YString& b) {
    // The large count makes the comparison cover both strings whole. Sorting and searching the
    // reply headers both use this order and must keep doing so.
    return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF);
}

// Percent-encoding of the UTF-8 bytes, for query texts and posted bodies:
// the server decodes exactly the UTF-8 text the caller gave.
YString EncodeFormText(const YString& text) {
    const YSharedBuffer utf8 = text.ToUtf8(false);
    YString bytes;
    bytes.Reserve(utf8.Size() + 1);
    char16* out = bytes.WritableChars();
    // Each UTF-8 byte becomes a character of its own, so the encoder sees bytes: U+00E9 turns into
    // C3 and A9 and is sent as %C3%A9.
    for (int32 i = 0; i < utf8.Size(); ++i) out[i] = utf8.Data()[i];
    bytes.SetLength(utf8.Size());
    return YUrlEncode(bytes);
}

// The reply header is read through this, a byte at a time: a line over
// 64 KB or a header over 256 KB from the server is refused, not gathered.
class HeaderLimitStream : public YStream {
public:
    explicit HeaderLimitStream(YStream& source) : source_(source) {}
    int32 Read(void* data, int32 count) override {
        const int32 n = source_.Read(data, count);
        for (int32 i = 0; i < n; ++i) {
            const uint8 b = static_cast<const uint8*>(data)[i];
            ++total_;
            // A line feed or a zero byte starts a new line. A line of 65536 bytes passes and the
            // next byte throws; total_ counts on across lines, line feeds included.
            line_ = b == '\n' || b == 0 ? 0 : line_ + 1;
            if (line_ > kMaxLine || total_ > kMaxHeader) ThrowReplyError("Invalid HTTP reply header line.");
        }
        return n;
    }

private:
    static constexpr int64 kMaxLine = 64 * 1024;
    static constexpr int64 kMaxHeader = 256 * 1024;
    YStream& source_;
    int64 line_ = 0;
    int64 total_ = 0;
};

// Detaches the reader from the header's stream however the reading ends.
struct ReaderDetach {
    YTextReader& reader;
    ~ReaderDetach() { YStreamReaderState::Reset(reader); }
};

// An announced length as the refusals quote it: a long one by its start.
YString ShownLength(const YString& value) {
    constexpr int32 kShown = 40;
    // A text of 41 characters or more is cut to 40 and three dots, so a server cannot fill the
    // message with its header.
    if (value.Length() <= kShown) return value;
    YString start = value.Mid(0, kShown);
    start.AppendText("...");
    return start;
}

[[noreturn]] void RefuseLength(const char* message, const YString& first, const YString& second) {
    // Both values are passed even where the message quotes only {0}; such callers give the same
    // value twice.
    throw YException(
        "", YFormat::Create(YTranslate(message)).Arg(ShownLength(first)).Arg(ShownLength(second)).GetResult(),
        kAnswerRefused);
}

// A length as decimal digits alone; -1 for anything else, -2 for more
// than an int64 holds.
int64 DecimalLength(const YString& value) {
    if (value.Length() == 0) return -1;
    int64 length = 0;
    for (int32 i = 0; i < value.Length(); ++i) {
        const char16 c = value[i];
        // Signs and blanks are refused too, so "+5" and "5, 5" give -1, while "007" gives 7.
        if (c < '0' || c > '9') return -1;
        const int64 digit = c - '0';
        // Tested before multiplying, so length cannot overflow. With length 922337203685477580 the
        // digit 7 still fits and gives INT64_MAX; for the digit 8 the limit is one lower and the
        // answer is -2.
        if (length > (INT64_MAX - digit) / 10) return -2;
        length = length * 10 + digit;
    }
    return length;
}

}  // namespace

// Goes through all headers instead of stopping at the first match, since a later one may
// contradict it. Lengths are compared as numbers: "120" and "0120" agree, "120" and "121" are
// refused. Without a length header the result is -1.
int64 YAnnouncedLength(const YNameValueList& headers) {
    int64 announced = -1;
    YString first;
    for (int32 i = 0; i < headers.count; ++i) {
        // Any coding but identity throws, whether or not a length is announced as well.
        if (CompareNames(headers[i]->name, "Transfer-Encoding") == 0 &&
            CompareNames(headers[i]->value, "identity") != 0)
            RefuseLength("The server sent its answer in the transfer coding \"{0}\", so where it ends cannot be "
                         "told: the answer is refused.",
                         headers[i]->value, headers[i]->value);
        if (CompareNames(headers[i]->name, "Content-length") != 0) continue;
        const YString& value = headers[i]->value;
        const int64 length = DecimalLength(value);
        if (length == -2)
            RefuseLength("The server announced the length of its answer as \"{0}\", more bytes than can be read: "
                         "the answer is refused.",
                         value, value);
        if (length < 0)
            RefuseLength("The server announced the length of its answer as \"{0}\", which is no length (a length "
                         "is decimal digits): the answer is refused.",
                         value, value);
        if (announced >= 0 && length != announced)
            RefuseLength("The server announced two lengths of its answer, \"{0}\" and \"{1}\": the answer is "
                         "refused.",
                         first, value);
        announced = length;
        first = value;
    }
    return announced;
}

// Splits "host:8080/a?x=1" into host, path "/a?x=1" and port 8080. A scheme in front is dropped
// without being looked at, and the query stays in the path. Without a slash the path is "/". A bad
// port throws after host and path have been set.
void YSplitURL(const YString& url, YString& host, YString& path, uint16& port) {
    YString rest = url;
    const int32 scheme = url.FindNoCase("://", 0);
    if (scheme >= 0) rest = url.Mid(scheme + 3, 0x7FFFFFFF);
    const int32 slash = rest.Find('/', 0);
    if (slash >= 0) {
        host = rest.Mid(0, slash);
        path = rest.Mid(slash, 0x7FFFFFFF);
    } else {
        host = rest;
        path = YString("/");
    }
    port = 80;
    const int32 colon = host.Find(':', 0);
    if (colon >= 0) {
        const YString portText = host.Mid(colon + 1, 0x7FFFFFFF);
        int64 value = 0;
        try {
            value = YString::ToInt64(portText, 10);
        } catch (const YException&) {
            // Text that is no number joins the out-of-range case, so both end in the same message
            // about the address.
            value = -1;
        }
        if (value < 0 || value > 65535) {
            throw YException("",
                             YFormat::Create(YTranslate("Invalid port in the address \"{0}\".")).Arg(url).GetResult(),
                             YException::kInvalidArgument);
        }
        // Port 0 counts as not given and leaves 80.
        if (value != 0) port = static_cast<uint16>(value);
        host = host.Mid(0, colon);
    }
}

YHTTPStream::YHTTPStream() {
    // Both text helpers work on this very stream, so header text goes through its own Read and
    // Write.
    writer_.Open(*this, "utf-8");
    reader_.Open(*this, "utf-8", 1);
}

YHTTPStream::~YHTTPStream() {
    body_.Clear();
    requestHeaders_.Clear();
    replyHeaders_.Clear();
    // Detaches the reader before the stream goes away.
    YStreamReaderState::Reset(reader_);
    // Text still held by the writer goes out through this stream, so it must be flushed before
    // Close. An exception must not leave a destructor, hence the empty handler.
    if (writer_.stream != nullptr) {
        try {
            writer_.Flush();
        } catch (const YException&) {
        }
    }
    Close();
}

// Connects to host_ and port_, which must be set first. Prepare uses it for the first request and
// Execute for each redirection.
void YHTTPStream::Open() {
    CreateTCP();
    server.SetHost(host_);
    Connect(port_);
    SetBlocking();
}

void YHTTPStream::Prepare(const YString& host, const YString& path, uint16 port, int32 method) {
    // No reply has been read yet: -1 stands until ReadReplyHeader sets the status.
    status_ = -1;
    method_ = method;
    host_ = host;
    path_ = path;
    port_ = port;
    // A new request starts without the extra headers of the one before.
    requestHeaders_.Clear();
    Open();
    body_.Clear();
}

void YHTTPStream::Get(const YString& host, const YString& path, const YNameValueList* fields, uint16 port) {
    Prepare(host, path, port, kGet);
    query_.Clear();
    if (fields == nullptr) return;
    for (int32 i = 0; i < fields->count; ++i) {
        if (i > 0) query_.AppendText("&");
        // Names and values are encoded one by one, so an & or = inside them cannot be taken for a
        // separator. Fields a = 1 and b = 2 give "a=1&b=2".
        query_.Append(EncodeFormText((*fields)[i]->name));
        query_.AppendText("=");
        query_.Append(EncodeFormText((*fields)[i]->value));
    }
}

void YHTTPStream::GetURL(const YString& url) {
    YString host, path;
    uint16 port = 80;
    YSplitURL(url, host, path, port);
    const int32 mark = path.Find('?', 0);
    if (mark >= 0) {
        // The query is taken as the address has it, without encoding it a second time. Prepare
        // does not touch query_, so it can be set before connecting.
        query_ = path.Mid(mark + 1, 0x7FFFFFFF);
        path = path.Mid(0, mark);
    } else {
        query_.Clear();
    }
    Prepare(host, path, port, kGet);
}

void YHTTPStream::Post(const YString& host, const YString& path, const YNameValueList* fields, uint16 port) {
    // Must come before the body is written, because Prepare empties body_.
    Prepare(host, path, port, kPost);
    if (fields == nullptr) return;
    YString form;
    for (int32 i = 0; i < fields->count; ++i) {
        if (i > 0) form.AppendText("&");
        form.Append(EncodeFormText((*fields)[i]->name));
        form.AppendText("=");
        form.Append(EncodeFormText((*fields)[i]->value));
    }
    // The encoded form is plain ASCII: its UTF-8 bytes are its characters.
    const YSharedBuffer bytes = form.ToUtf8(false);
    if (bytes.Size() > 0) body_.Write(bytes.Data(), bytes.Size());
}

// Call it after Get, GetURL or Post, which clear this list, and before Execute, which sends it.
void YHTTPStream::AddRequestHeader(const YString& name, const YString& value) {
    requestHeaders_.Add(new YNameValue(name, value));
}

// Appends at the end, so a header added after ReadReplyHeader has sorted the list would break the
// order GetHeader relies on.
void YHTTPStream::AddReplyHeader(const YString& name, const YString& value) {
    replyHeaders_.Add(new YNameValue(name, value));
}

int64 YHTTPStream::GetSize() {
    // An answer that announced no length gives 0 here, just like an empty one.
    return contentLength_ < 0 ? 0 : contentLength_;
}

void YHTTPStream::SendRequest() {
    // The flush that sends a header detaches the writer.
    if (writer_.stream == nullptr) writer_.Open(*this, "utf-8");
    // The controls are encoded in place, so this works on a copy: path_ stays as it was, and a
    // relative redirection is resolved against it.
    YString target = YString::Copy(path_);
    YUrlEncodeControls(target);
    if (method_ == kGet) {
        if (query_.Length() > 0) {
            target.AppendText("?");
            target.Append(query_);
        }
        writer_.Write(YFormat::Create("GET {0} HTTP/1.0\n").Arg(target).GetResult());
    } else {
        writer_.Write(YFormat::Create("POST {0} HTTP/1.0\n").Arg(target).GetResult());
        writer_.Write("Content-Type: application/x-www-form-urlencoded\n");
        writer_.Write(YFormat::Create("Content-Length: {0}\n").ArgInt64(body_.GetLength()).GetResult());
    }
    writer_.Write(YFormat::Create("Host: {0}:{1}\n").Arg(host_).ArgInt64(port_).GetResult());
    writer_.Write("Connection: Close\n");
    for (int32 i = 0; i < requestHeaders_.count; ++i)
        writer_.Write(
            YFormat::Create("{0}: {1}\n").Arg(requestHeaders_[i]->name).Arg(requestHeaders_[i]->value).GetResult());
    writer_.Write("\n");
    // The body below bypasses the writer, so the header must have left it first, or the body would
    // overtake it.
    writer_.Flush();
    if (body_.GetLength() > 0) {
        // Post leaves the position at the end of the body, and a redirected request may copy the
        // same body again.
        body_.Seek(0, YStream::kBegin);
        YStreamCopyAll(body_, *this);
    }
}

void YHTTPStream::ReadReplyHeader() {
    // Each reply is read from a fresh connection, with no byte of an earlier one pending.
    YStreamReaderState::Reset(reader_);
    HeaderLimitStream limited(*this);
    // reader_ outlives limited, so it must let go of it on each way out, exceptions included.
    // Declared after limited, this guard is destroyed before it.
    ReaderDetach detach{reader_};
    // Reading a byte at a time keeps the reader from taking bytes of the body that follow the
    // header.
    reader_.Open(limited, "utf-8", 1);
    // The headers of earlier replies (along a redirect chain too) never
    // answer for this one.
    replyHeaders_.Clear();
    contentLength_ = -1;

    YString line;
    if (!reader_.ReadLine(line)) ThrowReplyError("Invalid HTTP reply header.");
    const int32 blank = line.Find(' ', 0);
    if (blank < 0) ThrowReplyError("Invalid HTTP reply header line.");
    // For "HTTP/1.0 404 Not Found" the blank is at 8: the three characters from 9 give 404, and
    // the rest from 12, trimmed, is "Not Found".
    status_ = static_cast<int32>(YString::ToInt64(line.Mid(blank + 1, 3), 10));
    statusText_ = line.Mid(blank + 4, 0x7FFFFFFF);
    statusText_.Trim();

    for (;;) {
        if (!reader_.ReadLine(line)) ThrowReplyError("YHTTPStream reading HTTP reply header.");
        if (line.Length() == 0) break;
        // The first colon divides the line, so a value may hold colons itself, as an address with
        // a port does.
        const int32 colon = line.Find(':', 0);
        if (colon < 0) ThrowReplyError("YHTTPStream invalid HTTP reply header line.");
        YString name = line.Mid(0, colon);
        YString value = line.Mid(colon + 1, 0x7FFFFFFF);
        name.Trim();
        value.Trim();
        AddReplyHeader(name, value);
    }
    contentLength_ = YAnnouncedLength(replyHeaders_);
    // GetHeader halves this list and needs it in order. The second argument of Sort is the last
    // index, not the count.
    if (replyHeaders_.count > 1)
        replyHeaders_.Sort(0, replyHeaders_.count - 1,
                           [](YNameValue* a, YNameValue* b) { return CompareNames(a->name, b->name); });
}

bool YHTTPStream::Execute(int32 redirects) {
    SendRequest();
    ReadReplyHeader();
    // With no redirections left, a status in 300..399 is returned as no success and its headers
    // stay readable. Execute(2) sends at most three requests.
    if (redirects < 1 || status_ < 300 || status_ > 399) return IsSuccess(status_);

    const YString location = GetHeader("Location");
    const int32 scheme = location.FindNoCase("://", 0);
    if (scheme >= 0) {
        // A target with another scheme, https included, is refused, since this stream would speak
        // plain HTTP to it.
        if (CompareNames(location.Mid(0, scheme), "http") != 0) {
            throw YException(
                "",
                YFormat::Create(
                    YTranslate("Cannot follow the redirection to \"{0}\": only http addresses can be followed."))
                    .Arg(location)
                    .GetResult(),
                YException::kHttpHeaderMissing);
        }
        YSplitURL(location, host_, path_, port_);
    } else if (location.Length() > 0 && location[0] == '/') {
        // A path alone keeps the host and port of the request just made.
        path_ = location;
    } else {
        path_ = YPath::GetSibling(path_, location);
    }
    // The old query belongs to the old address. One in the new location is still part of path_ and
    // is sent with it, so SendRequest must not append another.
    query_.Clear();
    // The request asked the server to close the connection, so the next one needs a new
    // connection.
    Open();
    return Execute(redirects - 1);
}

YString YHTTPStream::GetHeader(const YString& name) {
    int32 low = 0;
    int32 high = replyHeaders_.count - 1;
    while (low <= high) {
        // Among Content-Length, Date, Location and Server, a search for Location looks at index 1,
        // moves low to 2 and finds it there. Where a name occurs more than once, the entry met
        // first by the halving is returned, not necessarily the first one sent.
        const int32 middle = low + (high - low) / 2;
        const int32 c = CompareNames(replyHeaders_[middle]->name, name);
        if (c == 0) return replyHeaders_[middle]->value;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    ThrowReplyError("Requested HTTP header not found.");
}
