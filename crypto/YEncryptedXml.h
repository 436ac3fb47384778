#pragma once

#include "core/YString.h"

class YXmlItem;

// Enciphered XML documents: Blowfish (keyed by the text) over zlib over the
// compact document, nothing else in the file. The categorised item library
// stores its items this way.

// Writes the document to the file, enciphered when the key is not empty and
// otherwise as indented UTF-8 text. The file is replaced only once the
// whole document is written.
void YSaveEncryptedXml(const YString& path, const YString& key, const YXmlItem& item);
// Reads a document written by YSaveEncryptedXml; when it cannot be
// deciphered with the key, reads the file as a compressed or plain document.
void YLoadEncryptedXml(const YString& path, const YString& key, YXmlItem& item);
