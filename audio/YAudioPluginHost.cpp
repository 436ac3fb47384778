#include "audio/YAudioPluginHost.h"

#include "app/YServiceParams.h"

bool YCreateHostedPlugin(YPluginHost& host, YPluginMessageFunction hostCallback) {
    intptr_t reply;
    {
        YServiceParams params(reinterpret_cast<intptr_t>(&host), reinterpret_cast<intptr_t>(hostCallback), 0, 0);
        reply = YCallPluginCallback(host, 0, &params);
        // Owned objects the plug-in left in the record go here.
    }
    // -1 is no plug-in's address: keeping it would later send the close
    // message to an instance that does not exist.
    if (reply == -1)
        reply = 0;
    host.SetUserData(reply);
    return reply == 0;
}

bool YAudioPluginHost::Connect() { return YCreateHostedPlugin(*this, &YPluginHost::HostCallback); }

intptr_t YAudioEffectPluginHost::SendMessage105() {
    YServiceParams params;
    return YCallPluginCallback(*this, 105, &params);
}

void YAudioEffectPluginHost::SendMessage106() {
    YServiceParams params;
    YCallPluginCallback(*this, 106, &params);
}

void YAudioStreamPluginHost::SendMessage206() {
    YServiceParams params;
    YCallPluginCallback(*this, 206, &params);
}
