#pragma once

#include "core/YString.h"

// Sends a short note as a form POST to the URL: the fields "email", "text",
// "subject" and "hash" (the upper-case hexadecimal MD5 of key + subject +
// email in 8-bit form; the key itself is never sent), then, when an
// attachment name is given, "attachementname" and "attachementhex" (for a
// hexadecimal attachment) or "attachement". One redirect is followed.
//
// The note is accepted when the server answers with a status in 200..299
// and an empty body. A non-empty body is thrown as the message of a
// YException (code 0); an empty answer with another status throws code 513;
// network failures throw the socket and HTTP errors. timeoutMilliseconds
// bounds the connection and each wait for the reply (0: the socket's
// default).
void YSubmitNote(const YString& url, const YString& subject, const YString& key, const YString& text,
                 const YString& email, const YString& attachmentName, const YString& attachment, bool hexAttachment,
                 int32 timeoutMilliseconds = 0);
