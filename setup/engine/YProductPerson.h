#pragma once

#include <memory>

#include "core/YString.h"
#include "platform/YActingUser.h"
#include "platform/YUserAccounts.h"

// The person a product belongs to: the account whose home (as the user
// database names it, links resolved) holds the main folder; where the
// database names none, the owner of HOME when HOME holds it and is not
// root's (a sandbox); else the owner of the main folder, or of its first
// existing folder above below the root folder, when not root. false for a
// product of the administrator's.
bool YProductPerson(const YString& mainFolder, YPlatform::UserAccount* person);

// In a process with administrator rights, the calling thread acts as the
// person the product belongs to for the scope's life, so that nothing the
// person wrote (a state, a journal, a definition) leads the run beyond what
// the person could do; what the person may not do fails. Throws YException
// when the person's rights cannot be taken on. Nothing happens in any other
// process or for the administrator's own product.
class YActAsProductPerson {
public:
    explicit YActAsProductPerson(const YString& mainFolder);
    YActAsProductPerson(const YActAsProductPerson&) = delete;
    YActAsProductPerson& operator=(const YActAsProductPerson&) = delete;

private:
    std::unique_ptr<YPlatform::ActingUser> acting_;
};
