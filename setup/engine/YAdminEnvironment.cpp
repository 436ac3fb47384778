#include "setup/engine/YAdminEnvironment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YFileSystem.h"
#include "platform/YPersonsRun.h"
#include "platform/YSystemFolders.h"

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
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (last || (st.st_mode & S_ISVTX) == 0))
        return YTranslate("may be written to by its group or by others");
    return YString();
}

YString LookedAt(const std::string& item, struct stat* st) {
    if (lstat(item.c_str(), st) == 0) return YString();
    return YString::Concat(YTranslate("cannot be looked at: "), YString::FromText(std::strerror(errno)));
}

// Why someone other than the administrator could change what the absolute
// path leads to, and *at the item that says so; empty when nobody could.
// The kernel's walk is followed step by step: a link is read where it lies
// (in a folder already found safe) and its text walked in turn.
YString Untrusted(const std::string& path, std::string* at) {
    std::deque<std::string> names;
    for (const std::string& name : YPlatform::PathNames(path)) names.push_back(name);
    std::string reached;  // the folder reached so far; "" stands for "/"
    bool again = true;    // the folder reached is to be looked at (again, as the last one)
    int links = 0;
    struct stat st;
    for (;;) {
        if (again) {
            *at = reached.empty() ? "/" : reached;
            YString why = LookedAt(*at, &st);
            if (why.Length() == 0) why = FolderWhy(st, names.empty());
            if (why.Length() > 0) return why;
            again = false;
        }
        if (names.empty()) return YString();
        const std::string name = names.front();
        names.pop_front();
        if (name == "..") {
            const size_t slash = reached.rfind('/');
            reached = slash == std::string::npos ? std::string() : reached.substr(0, slash);
            again = names.empty();
            continue;
        }
        *at = reached + "/" + name;
        if (YString why = LookedAt(*at, &st); why.Length() > 0) return why;
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != 0) return WithUser("is a link of user {0}, not the administrator's", st.st_uid);
            std::string target;
            if (++links > 40 || YPlatform::ReadLink(*at, &target) != 0 || target.empty())
                return YTranslate("is a link that leads nowhere");
            const std::vector<std::string> more = YPlatform::PathNames(target);
            names.insert(names.begin(), more.begin(), more.end());
            if (target[0] == '/') reached.clear();
            again = names.empty();
            continue;
        }
        if (YString why = FolderWhy(st, names.empty()); why.Length() > 0) return why;
        reached = *at;
    }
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
