#pragma once

#include <memory>

#include "core/YException.h"
#include "core/YString.h"
#include "platform/YActingUser.h"
#include "platform/YUserAccounts.h"

class YInstallLock;

// A product that is another person's than the one the run works for. Its
// message says whose it is; nothing was made.
class YOtherPersonsProduct : public YException {
public:
    explicit YOtherPersonsProduct(const YString& message) : YException("", message, kGeneral) {}
};

// The person a product belongs to, for a run that works for worksFor (uid
// 0: nobody, the administrator's own run): the account that owns its home
// folder and whose home (as the user database names it, links resolved)
// holds the main folder; where the database names none, the owner of HOME
// when HOME holds it and is not root's (a sandbox); else the owner of the
// main folder, or of its first existing folder above below the root
// folder, when not root. false for a product of the administrator's.
// Throws YOtherPersonsProduct where the run works for a person and the
// product is someone else's, naming the first link on the way where
// someone besides the administrator may remove it (and saying that only the
// administrator may remove it where it is theirs).
// The folder is resolved as its lock's place is (YRun::Identity: every
// link followed, also one to where nothing is yet); throws YException for
// a folder whose links loop.
bool YProductPerson(const YString& mainFolder, const YPlatform::UserAccount& worksFor,
                    YPlatform::UserAccount* person);
// The same with the main folder already resolved (resolved, its identity),
// so that the person and the lock's place come from one resolution.
bool YProductPersonAt(const YString& mainFolder, const std::string& resolved, const YPlatform::UserAccount& worksFor,
                      YPlatform::UserAccount* person);

// Decides again whose the product in mainFolder is, where the folder is
// there now, before a run that decided it was person's (persons) or the
// administrator's works there: throws YOtherPersonsProduct as
// YProductPerson does, and YException saying the folder's owner changed
// where it is now someone else's (a folder a person made in a shared
// folder after the decision).
void YConfirmProductPerson(const YString& mainFolder, const YPlatform::UserAccount& worksFor, bool persons,
                           const YPlatform::UserAccount& person);

// In a process with administrator rights, the calling thread acts as the
// person the product belongs to for the scope's life (YRunPerson decides
// who), so that nothing the person wrote (a state, a journal, a definition)
// leads the run beyond what the person could do; what the person may not
// do fails. Another person's product than the run's person's is acted on
// as the run's person. Throws YException when the person's rights cannot be
// taken on. Nothing happens in any other process or for the
// administrator's own product.
//
// A whole run on the product (kWholeRun) refuses another person's product
// with YOtherPersonsProduct; on a person's product it first holds the
// product's lock with the administrator's rights for the scope's life. The
// scope never changes the process's own rights: the installer's process
// gives them up at its start, before its windows (YRunPerson::
// GiveUpRightsFor), so a whole run there that still holds them meets a
// person's product its start did not name, and is refused with YException
// naming the folder and whose it is, before anything is taken or made.
class YActAsProductPerson {
public:
    enum Scope { kThread, kWholeRun };
    explicit YActAsProductPerson(const YString& mainFolder, Scope scope = kThread);
    ~YActAsProductPerson();
    YActAsProductPerson(const YActAsProductPerson&) = delete;
    YActAsProductPerson& operator=(const YActAsProductPerson&) = delete;

private:
    std::unique_ptr<YInstallLock> lock_;
    std::unique_ptr<YPlatform::ActingUser> acting_;
};
