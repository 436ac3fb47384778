#pragma once

#include <memory>
#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"

class YInstallLock;
class YSetupApplication;

// How a run of the installer starts, in this order, before any mode:
//   1. the session: a run started with administrator rights for a person
//      takes theirs from its arguments, and an environment it may not trust
//      refuses it;
//   2. the person it works for (nobody in the administrator's own run), and
//      another person's installed product refused;
//   3. the product it works on, decided once (the MD5 tool names none: a
//      run with administrator rights for a person gives them up for it at
//      once);
//   4. for a person's product: the locks it needs taken with administrator
//      rights, and those rights given up for good ("the drop"), root's locks
//      then held by a keeper of root's alone;
//   5. the window system;
//   6. its rights: the relaunched run ("root" first) has administrator
//      rights; any other asks for them by relaunching itself, unless it is
//      the tool or gave them up.
// Each refusal is told and ends the run with its status. The start holds its
// locks as long as it lives: for the whole run.
class YRunStart {
public:
    explicit YRunStart(YSetupApplication& application);
    ~YRunStart();
    YRunStart(const YRunStart&) = delete;
    YRunStart& operator=(const YRunStart&) = delete;

    // Takes the steps above. True when the run goes on to its mode; false
    // with *status, the status the run ends with (a refusal's, or the
    // relaunched run's).
    bool Take(int32* status);

    // Whether the run had arguments of its own ("root" counts) before the
    // relaunched run's "root" was taken off.
    bool HadArguments() const { return hadArguments_; }

private:
    bool TakeSession();
    bool DecidePerson();
    bool GiveUpRightsForTool();
    bool GiveUpRightsForPersonsProduct(int32* status);
    bool DecideRights(int32* status);

    YSetupApplication& application_;
    bool tool_ = false;
    bool hadArguments_ = false;
    // The locks taken before the drop and those the person takes after it.
    std::vector<std::unique_ptr<YInstallLock>> personsProduct_;
};
