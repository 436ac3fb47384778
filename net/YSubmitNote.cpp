/*
 * Posts a note as form fields and turns the outcome into a plain return or a YException. The
 * answer is gathered in memory under a size limit and a deadline, then judged by its body first
 * and its status second. Cut-offs are reworded to name the server, unless the caller cancelled the
 * exchange.
 */
#include "net/YSubmitNote.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "crypto/YHashStream.h"
#include "io/YMemoryStream.h"
#include "net/YHTTPAnswer.h"
#include "net/YHTTPStream.h"
#include "net/YNetCancel.h"

namespace {

[[noreturn]] void CutOff(const YHTTPAnswerCut& cut) {
    throw YException("", cut.Words(YTranslate("The note's server")), kNoteCutOff);
}

}  // namespace

void YSubmitNote(const YString& url, const YString& subject, const YString& key, const YString& text,
                 const YString& email, const YString& attachmentName, const YString& attachment, bool hexAttachment,
                 int32 deadlineMilliseconds, const YNetCancel* cancel) {
    // Subject and email must be hashed exactly as they are sent below, or a receiver that knows
    // the key computes another digest.
    const YString hash = YMD5TextHex(key + subject + email);

    YNameValueList fields;
    fields.Add(new YNameValue("email", email));
    fields.Add(new YNameValue("text", text));
    fields.Add(new YNameValue("subject", subject));
    fields.Add(new YNameValue("hash", hash));
    // The name decides: an attachment without one is left out.
    if (attachmentName.Length() > 0) {
        fields.Add(new YNameValue("attachementname", attachmentName));
        fields.Add(new YNameValue(hexAttachment ? "attachementhex" : "attachement", attachment));
    }

    YString host, path;
    uint16 port = 80;
    YSplitURL(url, host, path, port);

    const int32 whole = deadlineMilliseconds > 0 ? deadlineMilliseconds : kNoteDeadline;
    YHTTPStream http;
    http.SetCancel(cancel);
    // Declared outside the try, so that the handlers below can still ask it whether time ran out
    // and how much arrived.
    YHTTPAnswer reply(http, kNoteAnswerLimit, whole);
    YMemoryStream answer;
    bool accepted = false;
    try {
        http.Post(host, path, &fields, port);
        accepted = reply.Execute(1);
        reply.ReadAll(answer);
    } catch (const YHTTPAnswerCut& e) {
        // A cancel is asked about first, so a stop the caller wanted is not reported as the
        // server's cut-off.
        if (cancel != nullptr && cancel->IsCancelled()) throw;
        CutOff(e);
    } catch (const YException&) {
        // A connection that could not be made by the deadline is cut off by it too.
        if ((cancel != nullptr && cancel->IsCancelled()) || !reply.Late()) throw;
        CutOff(YHTTPAnswerCut(YHTTPAnswerCut::kLate, kNoteAnswerLimit, -1, reply.Arrived(), whole, false));
    }
    // Text outranks the status: a 200 with a body still throws that body, and a 500 with a body
    // shows it instead of the number.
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
