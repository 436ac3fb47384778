#include "net/YSubmitNote.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "crypto/YHashStream.h"
#include "io/YMemoryStream.h"
#include "net/YHTTPStream.h"
#include "net/YNetCancel.h"
#include "platform/YClock.h"

namespace {

[[noreturn]] void CutOff(const char* message, int64 first, int64 second) {
    throw YException("", YFormat::Create(YTranslate(message)).ArgInt64(first).ArgInt64(second).GetResult(),
                     kNoteCutOff);
}

}  // namespace

void YSubmitNote(const YString& url, const YString& subject, const YString& key, const YString& text,
                 const YString& email, const YString& attachmentName, const YString& attachment, bool hexAttachment,
                 int32 deadlineMilliseconds, const YNetCancel* cancel) {
    const YString hash = YMD5TextHex(key + subject + email);

    YNameValueList fields;
    fields.Add(new YNameValue("email", email));
    fields.Add(new YNameValue("text", text));
    fields.Add(new YNameValue("subject", subject));
    fields.Add(new YNameValue("hash", hash));
    if (attachmentName.Length() > 0) {
        fields.Add(new YNameValue("attachementname", attachmentName));
        fields.Add(new YNameValue(hexAttachment ? "attachementhex" : "attachement", attachment));
    }

    YString host, path;
    uint16 port = 80;
    YSplitURL(url, host, path, port);

    const int32 whole = deadlineMilliseconds > 0 ? deadlineMilliseconds : kNoteDeadline;
    const uint64 deadline = YPlatform::MonotonicMilliseconds() + uint64(whole);
    YHTTPStream http;
    http.SetCancel(cancel);
    // Every wait, a connection's and one for a byte that trickles in, ends
    // by the deadline.
    http.SetTimeouts(whole, whole);
    http.SetDeadline(deadline);
    YMemoryStream answer;
    bool accepted = false;
    int64 headerBytes = 0;
    try {
        http.Post(host, path, &fields, port);
        accepted = http.Execute(1);
        headerBytes = http.GetReceived();
        if (http.GetSize() > kNoteAnswerLimit)
            CutOff("The note's server announced an answer of {1} bytes, more than the {0} allowed for it: it was not "
                   "read.",
                   kNoteAnswerLimit, http.GetSize());
        uint8 block[1024];
        for (;;) {
            const int32 count = http.Read(block, int32(sizeof block));
            if (count < 1) break;
            if (answer.GetSize() + count > kNoteAnswerLimit)
                CutOff("The note's server sent more than the {0} bytes allowed for its answer: {1} bytes arrived "
                       "before it was cut off.",
                       kNoteAnswerLimit, answer.GetSize() + count);
            answer.Write(block, count);
        }
    } catch (const YException& e) {
        if (e.Code() == kNoteCutOff || (cancel != nullptr && cancel->IsCancelled()) ||
            YPlatform::MonotonicMilliseconds() < deadline)
            throw;
        CutOff("The note's server did not answer within {0} ms: {1} bytes of its answer arrived.", whole,
               http.GetReceived() - headerBytes);
    }
    const YString message = YStream::ReadAllAsText(answer, true);
    if (message.Length() > 0) throw YException("", message, YException::kGeneral);
    if (!accepted) {
        throw YException("",
                         YFormat::Create(YTranslate("The note was not accepted (HTTP status {0})."))
                             .ArgInt64(http.GetStatus())
                             .GetResult(),
                         YException::kHttpHeaderMissing);
    }
}
