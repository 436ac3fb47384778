#include "net/YSubmitNote.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "crypto/YHashStream.h"
#include "net/YHTTPStream.h"

void YSubmitNote(const YString& url, const YString& subject, const YString& key, const YString& text,
                 const YString& email, const YString& attachmentName, const YString& attachment, bool hexAttachment,
                 int32 timeoutMilliseconds) {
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

    YHTTPStream http;
    if (timeoutMilliseconds > 0) http.SetTimeouts(timeoutMilliseconds, timeoutMilliseconds);
    http.Post(host, path, &fields, port);
    const bool accepted = http.Execute(1);
    const YString answer = YStream::ReadAllAsText(http, false);
    if (answer.Length() > 0) throw YException("", answer, YException::kGeneral);
    if (!accepted) {
        throw YException("",
                         YFormat::Create(YTranslate("The note was not accepted (HTTP status {0})."))
                             .ArgInt64(http.GetStatus())
                             .GetResult(),
                         YException::kHttpHeaderMissing);
    }
}
