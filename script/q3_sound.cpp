// Script sounds: a dialogue line plays on the entity, a voice line makes the task wait until it
// has been spoken, and a line the precache lists gave a text is shown as a caption or as a
// dialogue box with the speaker's head, by the subtitle setting, the camera and the distance.
#include "script/q3_local.h"
#include "cgame/cg_game.h"
#include "shared/q_string.h"

#include <cstring>

namespace {

// Turns a script's sound request into a normalized file name, a config index, optional text and
// playback. Q3_ScriptSound drives it: the name is lowercased and adapted to the player,
// ShowLineText picks the text from the matching precache record, and then the line either goes out
// as a sound event with 1 returned, or plays on a voice channel while the task is held in
// TASK_SLOT_VOICE and 0 is returned. The name has to be normalized before the record lookup, which
// compares exactly.
enum { CHAN_VOICE_ENGINE = 3, CHAN_VOICE_ATTEN_ENGINE = 4, MAX_SOUND_NAME = 64 };

bool FemalePlayer() { return g_sex && g_sex->string && g_sex->string[0] == 'f'; }

// The index is written only on a match, and the count is clamped so the loop stays inside the
// table.
const precacheSound_t *FindPrecachedSound(const char *name, int *index) {
    const int count = numPrecacheSounds < MAX_PRECACHE_SOUNDS ? numPrecacheSounds : MAX_PRECACHE_SOUNDS;
    for (int i = 0; i < count; i++)
        if (precacheSounds[i].path && strcmp(precacheSounds[i].path, name) == 0) {
            *index = i;
            return &precacheSounds[i];
        }
    return nullptr;
}

void SendCaption(const precacheSound_t &record, int soundIndex) {
    gameImports.QueueServerCommand(0, "ct \"%s\" %i", record.key, soundIndex);
}

// Which text, if any, goes with the line.
void ShowLineText(gentity *ent, const char *name, int soundIndex, bool global, int channel) {
    int index = 0;
    const precacheSound_t *record = FindPrecachedSound(name, &index);
    if (!record) {
        Q3_LogMessage(Q3_LOG_WARNING, "Script sound not in .pre files: %s!\n", name);
        return;
    }
    if (!record->key[0])
        return;
    const bool camera = in_camera != 0;
    const bool speaker = record->speaker > 0;
    // Without the subtitle cvar the code behaves as for setting 2, which shows no text outside a
    // camera unless the record has a speaker.
    switch (g_subtitles ? g_subtitles->integer : 2) {
    case 0:
        if (!camera && speaker)
            Q3_SendSoundText(index, ent->state.number, name);
        break;
    case 1: {
        if (camera) {
            SendCaption(*record, soundIndex);
            break;
        }
        if (speaker) {
            Q3_SendSoundText(index, ent->state.number, name);
            break;
        }
        vec3_t delta;
        VectorSubtract(gameEntities[0].currentOrigin, ent->currentOrigin, delta);
        // The limit is compared squared, which spares a square root: 350 units becomes 122500. A
        // global line skips the distance test.
        const float range = channel == CHAN_VOICE_ATTEN_ENGINE ? 350.0f : 1200.0f;
        if (global || DotProduct(delta, delta) < range * range)
            SendCaption(*record, soundIndex);
        break;
    }
    case 2:
        if (camera)
            SendCaption(*record, soundIndex);
        else if (speaker)
            Q3_SendSoundText(index, ent->state.number, name);
        break;
    default:
        break;
    }
}

} // namespace

// The path only ever gets shorter, so it stays inside its buffer whatever its size.
bool Q3_AdaptVoicePath(char *path, int size, int rewrite) {
    if (!path || size <= 0 || !path[0])
        return true;
    char *file = const_cast<char *>(COM_SkipPath(path));
    // For a player who is not female the path is left alone, and false merely reports a file that
    // starts with "ms_".
    if (!FemalePlayer())
        return strncmp(file, "ms_", 3) != 0;
    if (char *folder = strstr(path, "vessik/")) {
        // "teova/" is one character shorter: the rest of the path moves up with its NUL.
        memcpy(folder, "teova/", 6);
        memmove(folder + 6, folder + 7, strlen(folder + 7) + 1);
        return true;
    }
    if (strncmp(file, "mr_", 3) == 0) {
        // With rewrite 0 the path is only tested; otherwise "mr_x" becomes "ms_x" in place.
        if (!rewrite)
            return false;
        file[1] = 's';
    }
    return true;
}

void Q3_SendSoundText(int record, int entity, const char *name) {
    if (record < 0 || record >= MAX_PRECACHE_SOUNDS)
        return;
    const precacheSound_t &sound = precacheSounds[record];
    // Entity 0 is sent as -1 unless the speaker is SPEAKER_VESSIK.
    const int shownEntity = entity == 0 && sound.speaker != SPEAKER_VESSIK ? -1 : entity;
    gameImports.QueueServerCommand(0, "gt %s %i %i %i", sound.key, sound.speaker, shownEntity, G_SoundConfigIndex(name));
}

int Q3_ScriptSound(int taskId, int entity, const char *sound, const char *channelName) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_ScriptSound");
    if (!ent || !sound)
        return 1;
    if (!channelName)
        channelName = "";
    char name[MAX_SOUND_NAME];
    Q_strncpyz(name, sound, sizeof name);
    Q_strlwr(name);
    Q3_AdaptVoicePath(name, sizeof name, 1);
    // Whatever follows the first dot is dropped, so "a/b.mp3" ends up as "a/b.wav".
    if (char *dot = strchr(name, '.'))
        *dot = '\0';
    if (!strchr(COM_SkipPath(name), '.'))
        Q_strcat(name, sizeof name, ".wav");
    const int soundIndex = G_SoundConfigIndex(name);

    const bool global = Q_stricmp(channelName, "CHAN_ANNOUNCER") == 0 ||
                        (ent->classname && Q_stricmp(ent->classname, "target_scriptrunner") == 0);
    int channel = 0;
    if (Q_stricmp(channelName, "CHAN_VOICE") == 0)
        channel = CHAN_VOICE_ENGINE;
    else if (Q_stricmp(channelName, "CHAN_VOICE_ATTEN") == 0)
        channel = CHAN_VOICE_ATTEN_ENGINE;

    // A cinematic being skipped shows no text, though the sound code below still runs.
    if (!(in_camera && g_skippingCinematic && g_skippingCinematic->integer))
        ShowLineText(ent, name, soundIndex, global, channel);

    if (!channel) {
        if (global)
            G_BroadcastSoundEvent(ent, soundIndex);
        else
            G_EntitySoundEvent(ent, soundIndex);
        return 1;
    }
    // In speeded-up time a voice line is neither played nor waited for.
    if (g_timescale && g_timescale->value > 1.0f)
        return 1;
    G_PlayEntitySound(ent, channel, name);
    // The wait is registered before the skip test because Q3_FinishTask completes whatever id the
    // slot holds. A skipped line therefore still returns 0, with its task already reported done.
    Q3_TaskWait(ent, TASK_SLOT_VOICE, taskId);
    const int skip = gameImports.CvarIntValue("g_skipDialogs");
    if (skip == 1 || (skip > 1 && CG_IsRemovedSound(name)))
        Q3_FinishTask(ent, TASK_SLOT_VOICE);
    return 0;
}
