#include "core/YCodecRegistry.h"
#include "core/YEncoding.h"
#include "core/YException.h"
#include "io/YClipboardData.h"
#include "io/YMemoryStream.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"

void YXmlItem::LoadFile(const YString& path) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForReading(path);
    Load(*file);
}

void YXmlItem::SaveFile(const YString& path, bool compact, const YString& encoding) const {
    // An unknown encoding fails before anything is touched.
    YEncoding::FindCodec(encoding);
    YLibraryInternals::ReplaceFileWith(path, [&](YStream& file) { Save(file, compact, encoding); });
}

void YXmlItem::LoadFromClipboard(const YString& type) {
    YMemoryStream stream;
    YReadClipboardData(type, stream);
    Load(stream);
}
