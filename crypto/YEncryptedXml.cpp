/*
 * Saves and loads an XML item through stacked streams: on saving, the item writes into the cipher
 * and the cipher into the file. Loading tries the reverse path first and falls back to reading the
 * file directly.
 */
#include "crypto/YEncryptedXml.h"

#include "core/YCodecRegistry.h"
#include "core/YException.h"
#include "crypto/YBlowfishStream.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"
#include "io/YZLibStream.h"

void YSaveEncryptedXml(const YString& path, const YString& key, const YXmlItem& item) {
    YLibraryInternals::ReplaceFileWith(path, [&](YStream& file) {
        if (key.Length() == 0) {
            item.Save(file, false, "utf-8");
            return;
        }
        YBlowfishStream cipher(&file, true);
        cipher.SetKeyText(key);
        item.SaveCompressed(cipher, "utf-8");
        // Sends out what the cipher still buffers, such as a last block of under 8 bytes, before
        // the file is completed.
        cipher.Flush();
    });
}

void YLoadEncryptedXml(const YString& path, const YString& key, YXmlItem& item) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForReading(path);
    try {
        YBlowfishStream cipher(file.get(), false);
        cipher.SetKeyText(key);
        YZLibStream compressed(&cipher, false, 100);
        if (item.Load(compressed))
            return;
    } catch (const YException&) {
    }
    // The first attempt has moved the file position, so the second must start again from the
    // beginning.
    file->Seek(0, YStream::kBegin);
    item.LoadCompressed(*file);
}
