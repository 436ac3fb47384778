#pragma once

#include "core/YEncoding.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YMemoryStream.h"
#include "net/YSocketStream.h"

// A name and a value: a form field, a request header or a reply header.
struct YNameValue {
    YString name;
    YString value;

    YNameValue() {}
    YNameValue(const YString& n, const YString& v) : name(n), value(v) {}
};

// Lists of pairs own their items.
typedef YList<YNameValue, YItemType::Owned> YNameValueList;

// The code of a reply refused because its end cannot be told
// (YAnnouncedLength): every road tells its words, which name what was
// announced, and none takes it for a lost connection or a missing answer.
constexpr int32 kAnswerRefused = 0x204;

// The length a reply's headers announce ("Content-length", the name
// compared without case), -1 where none does. One that is anything but
// decimal digits, or more than a length can hold, and two that differ
// throw (code kAnswerRefused) naming what was announced: the reply cannot
// be told whole. Equal ones are one. So does a transfer coding other than
// "identity" ("Transfer-Encoding"): the body is then no plain run of bytes
// and its end cannot be told.
int64 YAnnouncedLength(const YNameValueList& headers);

// Splits "scheme://host:port/path": the text up to the first "://" is
// dropped unchecked, the path is "/" when none is given, the port 80 when
// none (or 0) is given. A port beyond 65535 or below 0 throws code 2.
void YSplitURL(const YString& url, YString& host, YString& path, uint16& port);

// An HTTP/1.0 client that is itself a stream. Get, GetURL or Post connect
// and prepare a request, Execute sends it and reads the reply's status line
// and headers (following redirects within a budget), and Read then delivers
// the body until the server closes the connection.
//
// Request lines end with LF alone, the Host line always carries the port and
// every request asks the server to close. Form names and values are
// percent-encoded from the bytes of their UTF-8 form, in a query as in a
// posted body.
class YHTTPStream : public YTCPClient {
public:
    enum Method : int32 { kGet = 0, kPost = 1 };

    YHTTPStream();
    ~YHTTPStream() override;

    // Connects and prepares a GET with the fields as the query.
    void Get(const YString& host, const YString& path, const YNameValueList* fields, uint16 port);
    // Connects and prepares a GET of the URL; a '?' in its path starts the query.
    void GetURL(const YString& url);
    // Connects and prepares a form POST with the fields as the body.
    void Post(const YString& host, const YString& path, const YNameValueList* fields, uint16 port);
    // An extra header line of the prepared request, sent in insertion order.
    void AddRequestHeader(const YString& name, const YString& value);
    // Sends the request and reads the reply header; a 3xx reply is followed
    // while the budget lasts. True when the final status lies in 200..299.
    // A reply whose announced length is no length throws
    // (YAnnouncedLength).
    bool Execute(int32 redirects);
    // The value of a reply header (name compared without case); a missing
    // one throws "Requested HTTP header not found." (code 513).
    YString GetHeader(const YString& name);
    virtual void AddReplyHeader(const YString& name, const YString& value);

    // The reply's "Content-length", 0 when it has none.
    int64 GetSize() override;
    // The same, -1 when it has none.
    int64 GetAnnounced() const { return contentLength_; }

    int32 GetStatus() const { return status_; }
    const YString& GetStatusText() const { return statusText_; }
    const YString& GetHost() const { return host_; }
    const YString& GetPath() const { return path_; }
    const YString& GetQuery() const { return query_; }
    uint16 GetPort() const { return port_; }
    int32 GetMethod() const { return method_; }
    // The headers of the last reply, sorted by name without case.
    const YNameValueList& GetReplyHeaders() const { return replyHeaders_; }

private:
    // A new socket connected to host_ at port_.
    void Open();
    void Prepare(const YString& host, const YString& path, uint16 port, int32 method);
    void SendRequest();
    void ReadReplyHeader();

    YTextWriter writer_;
    YTextReader reader_;
    YNameValueList requestHeaders_;
    YNameValueList replyHeaders_;
    YString host_;
    YString path_;
    YString query_;
    uint16 port_ = 0;
    YMemoryStream body_;
    int64 contentLength_ = -1;
    int32 status_ = -1;
    YString statusText_;
    int32 method_ = kGet;
};
