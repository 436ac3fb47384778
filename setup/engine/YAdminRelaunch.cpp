#include "setup/engine/YAdminRelaunch.h"

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "platform/YElevation.h"

namespace {

std::string SystemText(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

[[noreturn]] void Fail(const YString& message) { throw YException("", message, YException::kGeneral); }

void WriteAll(const char* data, ssize_t count) {
    while (count > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, static_cast<size_t>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        count -= written;
    }
}

}  // namespace

int32 YRelaunchWithAdminRights(const YString& path, const char* argument) {
    YList<YString> arguments;
    arguments.Add(YString(argument ? argument : ""));
    return YRelaunchWithAdminRights(path, arguments);
}

int32 YRelaunchWithAdminRights(const YString& path, const YList<YString>& arguments) {
    std::vector<std::string> texts;
    for (int32 i = 0; i < arguments.count; ++i) texts.push_back(SystemText(arguments[i]));
    YPlatform::ElevatedProcess process;
    int error = 0;
    switch (YPlatform::StartElevated(SystemText(path), texts, &process, &error)) {
    case YPlatform::ElevationStage::Unavailable:
        Fail(YTranslate("Cannot create authorization rights."));
    case YPlatform::ElevationStage::Refused:
        Fail(YTranslate("Cannot get admin rights."));
    case YPlatform::ElevationStage::Start:
        Fail(YString::Concat(YTranslate("Cannot run "), path));
    default:
        break;
    }
    bool sawOutput = false;
    char block[128];
    for (;;) {
        const ssize_t read = ::read(process.output, block, sizeof block);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        sawOutput = true;
        WriteAll(block, read);
    }
    int status = 0;
    if (YPlatform::FinishElevated(process, sawOutput, &status) == YPlatform::ElevationStage::Refused)
        Fail(YTranslate("Cannot get admin rights."));
    return int32(status);
}
