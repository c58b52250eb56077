// The client info of characters: the player's info from its config string, the four sets of voice
// sounds a character speaks by "*name", and the media each team needs, registered on demand.
#include "cgame/cg_local.h"
#include "game/g_cgame.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The voice sets, in slot order; a set's slots follow the previous set's.
const char *const basicSounds[] = {
    "*death1.wav", "*death2.wav", "*death3.wav", "*jump1.wav", "*pain25.wav",
    "*pain50.wav", "*pain75.wav", "*pain100.wav", "*gasp.wav", "*fall1.wav",
};
// Takes slots 10 to 21. The position of a name decides its slot, so reordering moves the handles
// as well.
const char *const combatSounds[] = {
    "*anger1.wav", "*anger2.wav", "*anger3.wav", "*combat1.wav", "*combat2.wav", "*combat3.wav",
    "*victory1.wav", "*victory2.wav", "*victory3.wav", "*settle1.wav", "*settle2.wav", "*settle3.wav",
};
// Takes slots 22 to 45.
const char *const extraSounds[] = {
    "*greeting1.wav", "*greeting2.wav", "*greeting3.wav", "*response1.wav", "*response2.wav", "*response3.wav",
    "*busy1.wav", "*busy2.wav", "*busy3.wav", "*mission1.wav", "*mission2.wav", "*mission3.wav",
    "*blocked1.wav", "*blocked2.wav", "*blocked3.wav", "*ff_1a.wav", "*ff_1b.wav", "*ff_1c.wav",
    "*ff_2a.wav", "*ff_2b.wav", "*ff_2c.wav", "*ff_3a.wav", "*ff_3b.wav", "*ff_3c.wav",
};
// Takes slots 46 to 59, the end of the custom sound block.
const char *const kralSounds[] = {
    "*coverme.wav", "*getdown.wav", "*mr_get.wav", "*mr_got.wav", "*mr_kill.wav", "*mr_mine.wav",
    "*mr_surround.wav", "*overthere.wav", "*stop.wav", "*takecover.wav", "*whatisthat.wav", "*watchit.wav",
    "*illgo.wav", "*mr_go.wav",
};

// Ties a list of names to its range of handles and to the client field naming its folder. The
// folder is a pointer to member, so one table serves every client.
struct voiceSet_t {
    const char *const *names;
    int count;
    int firstSlot;   // in the client's custom sound handles
    char *clientInfo_t::*folder;
};

// CG_StartSoundByName indexes this by sound kind, so the rows must stay in the order of the
// CUSTOM_SOUNDS_ values. Each first slot is the sum of the counts before it: 10, then 10 + 12 =
// 22, then 22 + 24 = 46.
const voiceSet_t voiceSets[] = {
    { basicSounds, 10, 0, &clientInfo_t::customBasicSoundDir },
    { combatSounds, 12, 10, &clientInfo_t::customCombatSoundDir },
    { extraSounds, 24, 22, &clientInfo_t::customExtraSoundDir },
    { kralSounds, 14, 46, &clientInfo_t::customKralSoundDir },
};
// This adds up plain numbers, not array sizes. Adding a name means changing its row's count, the
// first slots after it and this sum by hand.
static_assert(10 + 12 + 24 + 14 == 60, "the voice sets fill the 60 custom sound slots");

// Slots count from the start of this block inside media, not from the start of media itself.
int *CustomSounds(clientInfo_t *ci) { return &ci->media[CI_CUSTOM_SOUNDS]; }

// Registers the whole set from one folder and overwrites the handles its slots held before.
void RegisterVoiceSet(clientInfo_t *ci, const voiceSet_t &set, const char *folder, bool adaptToPlayer) {
    for (int i = 0; i < set.count; i++) {
        char name[64], path[MAX_QPATH * 2];
        // The leading asterisk marks a voice name and is not part of the file name: "*pain25.wav"
        // in folder vessik becomes sound/voice/vessik/misc/pain25.wav.
        Q_strncpyz(name, set.names[i] + 1, sizeof name);
        snprintf(path, sizeof path, "sound/voice/%s/misc/%s", folder, name);
        if (adaptToPlayer)
            Q3_AdaptVoicePath(path, sizeof path, 0);
        CustomSounds(ci)[set.firstSlot + i] = cgi_RegisterSound(path);
    }
}

// The slot of a "*name" in one set, -1 when the set does not list it.
int FindInSet(const voiceSet_t &set, const char *name) {
    // Case is ignored, and the asterisk takes part in the comparison, so callers pass the name
    // with it.
    for (int i = 0; i < set.count; i++)
        if (!Q_stricmp(set.names[i], name))
            return set.firstSlot + i;
    return -1;
}

// Falls back to male when the cvar can't be read; every value other than "female" selects the same
// folder as male.
const char *PlayerSexFolder() {
    char sex[64] = "male";
    if (gameImports.GetCvar) {
        cvar_t *cvar = gameImports.GetCvar("sex", "male", 0);
        if (cvar && cvar->string)
            Q_strncpyz(sex, cvar->string, sizeof sex);
    }
    return Q_stricmp(sex, "female") ? "vessik" : "teova";
}

// An info value copied into a fixed-size field of the client record, always terminated.
void CopyInfoValue(char *field, int size, const char *info, const char *key) {
    Q_strncpyz(field, Info_ValueForKey(info, key), size);
}

void RegisterShaders(std::initializer_list<const char *> names) {
    // The handles are dropped: the point is to have the media registered before it is needed.
    for (const char *n : names)
        cgi_LoadShader(n);
}
void RegisterSounds(std::initializer_list<const char *> names) {
    for (const char *n : names)
        cgi_RegisterSound(n);
}

} // namespace

// An entity without a client, or an empty config string, leaves the existing record untouched.
void CG_ParsePlayerInfo(int clientNum) {
    if (clientNum < 0 || clientNum >= MAX_GENTITIES || !gameEntities)
        return;
    const char *info = CG_ConfigString(CS_PLAYERS + clientNum);
    gameClient_t *client = gameEntities[clientNum].client;
    if (!info[0] || !client)
        return;
    clientInfo_t *ci = &client->clientInfo;
    // atoi yields 0 for text that holds no number, so a value that isn't numeric ends up as 0.
    ci->media[CI_HANDICAP] = atoi(Info_ValueForKey(info, "hc"));
    ci->media[CI_TEAM] = atoi(Info_ValueForKey(info, "t"));
    clientAnimFields_t &parts = BG_ClientAnimFields(client);
    CopyInfoValue(parts.legsModel, sizeof parts.legsModel, info, "legsModel");
    CopyInfoValue(parts.torsoModel, sizeof parts.torsoModel, info, "torsoModel");
    CopyInfoValue(parts.headModel, sizeof parts.headModel, info, "headModel");
    // Only the basic set is registered here, and its folder follows the sex cvar rather than the
    // info string. The folder is already the right one for the player, so the path is not adapted
    // again.
    RegisterVoiceSet(ci, voiceSets[CUSTOM_SOUNDS_BASIC], PlayerSexFolder(), false);
    ci->media[CI_INFO_VALID] = 0;
}

// Sets with a null or empty folder are skipped and keep whatever handles they had. Unlike the
// player's basic set, these paths go through Q3_AdaptVoicePath.
void CG_LoadVoiceSounds(clientInfo_t *ci) {
    for (const voiceSet_t &set : voiceSets) {
        const char *folder = ci->*set.folder;
        if (folder && folder[0])
            RegisterVoiceSet(ci, set, folder, true);
    }
}

// A name starting with an asterisk is looked up among the speaker's registered handles, so its set
// must have been registered earlier; other names are registered on the spot. A handle of 0 starts
// nothing.
void CG_StartSoundByName(const vec3_t origin, int entityNum, int channel, const char *name, int kind) {
    if (!name || !name[0])
        return;
    int sound = 0;
    if (name[0] == '*') {
        gameClient_t *client = nullptr;
        if (gameEntities && entityNum >= 0 && entityNum < MAX_GENTITIES)
            client = gameEntities[entityNum].client;
        // Entities without a client of their own speak with the voice of entity 0.
        if (!client && gameEntities)
            client = gameEntities[0].client;
        if (!client)
            return;   // no character to speak it: nothing to look the name up in
        int slot = -1;
        // A valid kind limits the search to its own set, even if another set lists the name. Other
        // values search the sets in slot order and stop at the first match.
        if (kind >= CUSTOM_SOUNDS_BASIC && kind < CUSTOM_SOUNDS_ALL) {
            slot = FindInSet(voiceSets[kind], name);
        } else {
            for (int k = 0; k < CUSTOM_SOUNDS_ALL && slot < 0; k++)
                slot = FindInSet(voiceSets[k], name);
        }
        if (slot < 0)
            CG_ErrorMessage("Unknown custom sound: %s", name);
        // The same name can give different sounds for different speakers, because the slot is
        // shared but the handle comes from this client.
        sound = CustomSounds(&client->clientInfo)[slot];
    } else {
        sound = cgi_RegisterSound(name);
    }
    if (sound)
        cgi_StartSound(origin, entityNum, channel, sound);
}

// Safe to extend by adding a case: media two teams share, such as gfx/misc/ombrixflare, is simply
// listed under both.
void CG_RegisterTeamMedia(int team) {
    switch (team) {
    case TEAM_OMBRIX:
        RegisterSounds({ "sound/enemies/ombrix/ombrixbeam.wav", "sound/enemies/ombrix/ombrixrecycle.wav" });
        RegisterShaders({ "gfx/misc/ombrixflare", "ombrixShield", "gfx/misc/dnBolt" });
        // Covers spark1.wav to spark6.wav; the numbering starts at 1.
        for (int i = 1; i <= 6; i++) {
            char path[MAX_QPATH];
            snprintf(path, sizeof path, "sound/ambience/spark%i.wav", i);
            cgi_RegisterSound(path);
        }
        break;
    case 4: case 5: case 6: case TEAM_GHEDRIN: case 8:   // the kral-beam teams
        cgi_RegisterSound("sound/enemies/kral/transout.wav");
        cgi_LoadShader("powerups/kralBeamEffect");
        RegisterSounds({ "sound/enemies/harvester/stab1.wav", "sound/enemies/harvester/stab2.wav",
                         "sound/enemies/harvester/stab3.wav" });
        break;
    case TEAM_VELQUOR:
        RegisterSounds({ "sound/movers/velquortransporter.wav", "sound/enemies/quelians/appear.wav",
                         "sound/ambience/velquor/intovelquor.wav" });
        break;
    case TEAM_7394:
        RegisterShaders({ "gfx/effects/species_portal", "gfx/effects/portal_flare" });
        RegisterSounds({ "sound/enemies/species7394/7394in.wav", "sound/enemies/species7394/7394out.wav" });
        break;
    case TEAM_BOTS:
        // Each part name fills in one model path, the first being
        // models/chunks/warriorbot/head.md3.
        for (const char *part : { "head", "turret", "foot", "arm", "leg" }) {
            char path[MAX_QPATH];
            snprintf(path, sizeof path, "models/chunks/warriorbot/%s.md3", part);
            cgi_LoadModel(path);
        }
        RegisterSounds({ "sound/enemies/warbot/explode1.wav", "sound/enemies/warbot/explode2.wav",
                         "sound/enemies/hunter/hover.wav" });
        // These three are .mp3 files, unlike the .wav sounds registered just above.
        for (int i = 1; i <= 3; i++) {
            char path[MAX_QPATH];
            snprintf(path, sizeof path, "sound/enemies/scoutbot/explode%i.mp3", i);
            cgi_RegisterSound(path);
        }
        break;
    case TEAM_FORGE:
        RegisterShaders({ "gfx/misc/ombrixflare", "gfx/misc/forge_fade" });
        RegisterSounds({ "sound/enemies/remove.wav", "sound/movers/armytransin.mp3" });
        break;
    default: break;   // the free, crew, parasite and disguise teams need nothing of their own
    }
}
