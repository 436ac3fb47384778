#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YNetCancel;

// Sends a short note as a form POST to the URL: the fields "email", "text",
// "subject" and "hash" (the upper-case hexadecimal MD5 of key + subject +
// email in 8-bit form; the key itself is never sent), then, when an
// attachment name is given, "attachementname" and "attachementhex" (for a
// hexadecimal attachment) or "attachement". One redirect is followed.
//
// The note is accepted when the server answers with a status in 200..299
// and an empty body. A non-empty body is thrown as the message of a
// YException (code 0); an empty answer with another status throws code 513;
// network failures throw the socket and HTTP errors.
//
// The answer is capped before it is read: its header as YHTTPStream bounds
// it, its body at kNoteAnswerLimit bytes (one that announces more is not
// read, one that sends more is cut off; both throw code kNoteCutOff,
// naming the bound and what arrived). deadlineMilliseconds bounds the
// whole exchange, connection, request and answer (0: kNoteDeadline); a
// server that has not finished by then is cut off with code kNoteCutOff,
// naming the deadline and how many bytes of its answer arrived. An answer
// whose end cannot be told throws code kAnswerRefused (YAnnouncedLength).
// A cancel (borrowed; null for none) ends the exchange at once from another
// thread.
constexpr int32 kNoteAnswerLimit = 4096;
constexpr int32 kNoteDeadline = 30000;
constexpr int32 kNoteCutOff = 0x202;
void YSubmitNote(const YString& url, const YString& subject, const YString& key, const YString& text,
                 const YString& email, const YString& attachmentName, const YString& attachment, bool hexAttachment,
                 int32 deadlineMilliseconds = 0, const YNetCancel* cancel = nullptr);
