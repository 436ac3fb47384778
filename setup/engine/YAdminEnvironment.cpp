#include "setup/engine/YAdminEnvironment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YFileChanger.h"
#include "platform/YPathWay.h"
#include "platform/YFileRights.h"
#include "platform/YFileSystem.h"
#include "platform/YPersonsRun.h"
#include "platform/YRootRights.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallPaths.h"

namespace {

YString WithUser(const char* text, uid_t uid) {
    return YFormat::Create(YTranslate(text)).Arg(YString::FromInt64(int64(uid), 10, 0, u' ')).GetResult();
}

// Why someone other than the administrator could change the folder an
// item is; empty when nobody could. Others may add their own names to a
// sticky folder on the way, but not take away or swap the administrator's;
// the last folder itself must be the administrator's alone.
YString FolderWhy(const struct stat& st, bool last) {
    if (!S_ISDIR(st.st_mode)) return YTranslate("is not a folder");
    if (st.st_uid != 0) return WithUser("belongs to user {0}, not the administrator", st.st_uid);
    if (last ? !YPlatform::OnlyOwnerAddsNames(st) : YPlatform::OthersMayWrite(st))
        return YTranslate("may be written to by its group or by others");
    return YString();
}

YString LookedAt(const std::string& item, struct stat* st) {
    if (lstat(item.c_str(), st) == 0) return YString();
    return YString::Concat(YTranslate("cannot be looked at: "), YString::FromText(std::strerror(errno)));
}

// Why the folder *at, reached last, is not the administrator's alone.
YString LastFolderWhy(const std::string& folder, std::string* at) {
    *at = folder;
    struct stat st;
    YString why = LookedAt(folder, &st);
    return why.Length() > 0 ? why : FolderWhy(st, true);
}

// Why someone other than the administrator could change what the absolute
// path leads to, and *at the item that says so; empty when nobody could.
// The kernel's walk is followed step by step: a link is read where it lies
// (in a folder already found safe) and its text walked in turn.
YString Untrusted(const std::string& path, std::string* at) {
    YPlatform::PathWay way(path);
    *at = "/";
    struct stat st;
    YString why = LookedAt(*at, &st);
    if (why.Length() == 0) why = FolderWhy(st, !way.More());
    if (why.Length() > 0) return why;
    // The walk may end in a folder it did not look at as the last one: a
    // ".." or a link's text took it there.
    bool lastLooked = !way.More();
    std::string next;
    bool last = false;
    while (way.Next(&next, &last)) {
        lastLooked = false;
        *at = next;
        if (why = LookedAt(next, &st); why.Length() > 0) return why;
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != 0) return WithUser("is a link of user {0}, not the administrator's", st.st_uid);
            if (way.FollowLink(next, size_t(st.st_size)) != 0) return YTranslate("is a link that leads nowhere");
            continue;
        }
        if (why = FolderWhy(st, last); why.Length() > 0) return why;
        way.Enter(next);
        lastLooked = last;
    }
    return lastLooked ? YString() : LastFolderWhy(way.At(), at);
}

}  // namespace

YString YAdminEnvironmentRefusal() {
    if (!YPlatform::StartedForPerson()) return YString();
    const char* value = YPlatform::SessionValue("YLIB_ROOT");
    if (value == nullptr || *value == 0) return YString();
    YString why;
    std::string at;
    if (value[0] != '/') {
        why = YTranslate("it is not an absolute path");
    } else {
        const YString item = Untrusted(YPlatform::RootFolder(), &at);
        if (item.Length() == 0) return YString();
        why = YString::Concat(YFormat::Create(YTranslate("\"{0}\" ")).Arg(YFileSupport::FromSystem(at)).GetResult(), item);
    }
    return YFormat::Create(YTranslate("The installer runs with administrator rights for the person who started it "
                                      "and does not take YLIB_ROOT \"{0}\": {1}. Setup made no change. Start the "
                                      "installer without YLIB_ROOT, or with a YLIB_ROOT that only the administrator "
                                      "may change, with every folder above it."))
        .Arg(YFileSupport::FromSystem(value))
        .Arg(why)
        .GetResult();
}

bool YActsWithAdministratorRights() { return YPlatform::ActsAsRoot(); }

void YRefuseSharedFolder(const YString& mainFolder) {
    if (!YActsWithAdministratorRights()) return;
    const std::string shared = YPlatform::SharedFolderOnWay(YRun::SystemText(mainFolder));
    if (shared.empty()) return;
    YRun::Fail("Others than the administrator may write to the folder \"{0}\", so an installer with administrator "
               "rights does not work in it. Make the folder writable by the administrator alone, or choose another "
               "folder.",
               shared);
}
