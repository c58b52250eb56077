// engine/common/cvar.cpp — console variables: the shared records, assignment rules, the
// configuration lines and the console commands that set them.
#include "engine/common/cvar.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/common_local.h"
#include "engine/fs/fs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// The record the libraries see comes first, so a cvar_t pointer is also the entry's address.
struct cvarEntry_t {
    cvar_t record;
    int index = 0;   // position in the table: the handle module copies carry
    bool hasRange = false;
    bool integral = false;
    float minValue = 0, maxValue = 0;
    std::string description;   // what the cvar does, shown when it is asked for by name
};
static_assert(offsetof(cvarEntry_t, record) == 0, "a cvar_t pointer must be its entry's address");

// Entries are never freed: the libraries keep record pointers for as long as they run.
// The tables themselves are never destroyed either, so the records stay reachable (and valid
// for a library's static destructor) until the process is gone.
std::vector<cvarEntry_t *> &Table() {
    static auto *table = new std::vector<cvarEntry_t *>();
    return *table;
}

std::unordered_map<std::string, cvarEntry_t *> &ByName() {
    static auto *byName = new std::unordered_map<std::string, cvarEntry_t *>();
    return *byName;
}

bool archiveChanged = false;

std::string LowerName(const char *name) {
    std::string key(name);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

cvarEntry_t *EntryOf(cvar_t *var) { return reinterpret_cast<cvarEntry_t *>(var); }

void ReplaceString(char **slot, const char *text) {
    char *old = *slot;
    *slot = text ? CopyString(text) : nullptr;
    Z_Free(old);
}

// Applies the cvar's range to a value text; returns the text to store.
std::string ClampToRange(cvarEntry_t *entry, const char *value) {
    if (!entry->hasRange)
        return value;
    char *end = nullptr;
    double number = strtod(value, &end);
    bool numeric = end != value;
    if (numeric && std::isnan(number)) {
        // "nan" reads as a number but lies in no range, and would reach every reader as one: it
        // is refused, and the cvar keeps its value, or else takes its default, when that is a
        // number of its range.
        Com_PrintMessage("'%s' is not a valid value for %s\n", value, entry->record.name);
        for (const char *kept : { entry->record.string, entry->record.resetString }) {
            const double candidate = kept ? strtod(kept, &end) : 0.0;
            if (kept && end != kept && candidate >= entry->minValue && candidate <= entry->maxValue)
                return kept;
        }
        numeric = false;
    }
    double clamped = numeric ? number : entry->minValue;
    if (entry->integral)
        clamped = std::floor(clamped);
    clamped = std::clamp(clamped, double(entry->minValue), double(entry->maxValue));
    if (numeric && clamped == number && (!entry->integral || *end == '\0'))
        return value;
    if (!numeric && !std::isnan(number))
        Com_PrintMessage("'%s' is not a valid value for %s\n", value, entry->record.name);
    else if (numeric)
        Com_PrintMessage("%s must be %s%g to %g\n", entry->record.name, entry->integral ? "a whole number from " : "",
                         double(entry->minValue), double(entry->maxValue));
    char text[64];
    if (clamped == std::floor(clamped))
        Com_sprintf(text, sizeof(text), "%i", int(clamped));
    else
        Com_sprintf(text, sizeof(text), "%f", clamped);
    return text;
}

void StoreValue(cvar_t *var, const char *value) {
    if (!strcmp(var->string, value))
        return;
    ReplaceString(&var->string, value);
    var->value = float(atof(var->string));
    var->integer = atoi(var->string);
    var->modified = qtrue;
    var->modificationCount++;
    if (var->flags & CVAR_ARCHIVE)
        archiveChanged = true;
}

// The display mode switches between its non-zero layouts at once; only turning the feature on
// or off waits for the client's restart.
bool IsImmediateFlexibleDisplayChange(const cvar_t *var, const char *value) {
    return !Q_stricmp(var->name, "cl_flexibleDisplay") && var->integer != 0 && atoi(value) != 0;
}

// Values go into the configuration file inside double quotes; a quote or a line break in them
// would end the line early and let the rest of the value run as commands.
std::string ConfigSafeText(const char *text) {
    std::string out;
    for (const char *p = text; *p; p++)
        if (*p != '"' && *p != '\n' && *p != '\r')
            out += *p;
    return out;
}

void WriteText(fileHandle_t f, const char *text) { FS_Write(text, int(strlen(text)), f); }
}

qboolean Cvar_IsValidName(const char *name) {
    if (!name || !name[0])
        return qfalse;
    return (strchr(name, '\\') || strchr(name, '"') || strchr(name, ';')) ? qfalse : qtrue;
}

cvar_t *Cvar_Find(const char *name) {
    if (!name)
        return nullptr;
    // The renderer looks cvars up every frame: the key's buffer is kept, so a lookup allocates
    // nothing once it has held a name that long.
    static thread_local std::string key;
    key.assign(name);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    auto it = ByName().find(key);
    return it == ByName().end() ? nullptr : &it->second->record;
}

int Cvar_Count() { return int(Table().size()); }

cvar_t *Cvar_Get(const char *name, const char *value, int flags) {
    if (!name || !value)
        Com_RaiseError(ERR_FATAL, "Cvar_Get: NULL parameter");
    if (!Cvar_IsValidName(name)) {
        Com_PrintMessage("invalid cvar name string: %s\n", name);
        name = "BADNAME";
    }

    if (cvar_t *var = Cvar_Find(name)) {
        // A cvar the user (or the configuration) created first becomes the code's own: it
        // takes the code's default, and a read-only cvar also its value.
        if ((var->flags & CVAR_USER_CREATED) && !(flags & CVAR_USER_CREATED) && value[0]) {
            var->flags &= ~CVAR_USER_CREATED;
            ReplaceString(&var->resetString, value);
            if (flags & CVAR_ROM) {
                ReplaceString(&var->latchedString, nullptr);
                StoreValue(var, value);
            }
        }
        if ((flags & CVAR_ARCHIVE) && !(var->flags & CVAR_ARCHIVE))
            archiveChanged = true;
        var->flags |= flags;
        if (!var->resetString[0] && value[0])
            ReplaceString(&var->resetString, value);
        else if (value[0] && strcmp(var->resetString, value))
            Com_DevPrint("Warning: cvar \"%s\" given initial values: \"%s\" and \"%s\"\n", var->name,
                         var->resetString, value);
        // Registering again is the restart a latched change waits for.
        if (var->latchedString) {
            std::string latched = var->latchedString;
            ReplaceString(&var->latchedString, nullptr);
            StoreValue(var, latched.c_str());
        }
        return var;
    }

    cvarEntry_t *entry = new cvarEntry_t();
    cvar_t *var = &entry->record;
    var->name = CopyString(name);
    var->string = CopyString(value);
    var->resetString = CopyString(value);
    var->latchedString = nullptr;
    var->value = float(atof(value));
    var->integer = atoi(value);
    var->modified = qtrue;
    var->modificationCount = 1;
    var->flags = flags;
    var->next = nullptr;
    var->hashNext = nullptr;
    if (!Table().empty())
        Table().back()->record.next = var;
    entry->index = int(Table().size());
    Table().push_back(entry);
    ByName()[LowerName(name)] = entry;
    if (flags & CVAR_ARCHIVE)
        archiveChanged = true;
    return var;
}

cvar_t *Cvar_SetChecked(const char *name, const char *value, qboolean force) {
    if (!Cvar_IsValidName(name)) {
        Com_PrintMessage("invalid cvar name string: %s\n", name ? name : "");
        return nullptr;
    }
    cvar_t *var = Cvar_Find(name);
    if (!var) {
        if (!value)
            return nullptr;
        return Cvar_Get(name, value, CVAR_USER_CREATED);
    }
    std::string text = ClampToRange(EntryOf(var), value ? value : var->resetString);

    if (!force) {
        if (var->flags & CVAR_ROM) {
            Com_PrintMessage("%s is read only.\n", var->name);
            return var;
        }
        if (var->flags & CVAR_INIT) {
            Com_PrintMessage("%s is write protected.\n", var->name);
            return var;
        }
        if (var->flags & CVAR_PROTECTED) {
            Com_PrintMessage("%s is protected.\n", var->name);
            return var;
        }
        if ((var->flags & CVAR_LATCH) && !IsImmediateFlexibleDisplayChange(var, text.c_str())) {
            if (var->latchedString ? !strcmp(text.c_str(), var->latchedString) : !strcmp(text.c_str(), var->string))
                return var;   // nothing new
            if (!strcmp(text.c_str(), var->string)) {
                ReplaceString(&var->latchedString, nullptr);   // back to the running value: nothing waits
                return var;
            }
            Com_PrintMessage("%s will be changed upon restarting.\n", var->name);
            ReplaceString(&var->latchedString, text.c_str());
            if (var->flags & CVAR_ARCHIVE)
                archiveChanged = true;   // the configuration keeps the waiting value
            return var;
        }
    }
    ReplaceString(&var->latchedString, nullptr);
    StoreValue(var, text.c_str());
    return var;
}

cvar_t *Cvar_Assign(const char *name, const char *value) { return Cvar_SetChecked(name, value, qtrue); }

void Cvar_SetValue(const char *name, float value) {
    char text[64];
    if (value == float(int(value)))
        Com_sprintf(text, sizeof(text), "%i", int(value));
    else
        Com_sprintf(text, sizeof(text), "%f", double(value));
    Cvar_SetChecked(name, text, qtrue);
}

void Cvar_Reset(const char *name) { Cvar_SetChecked(name, nullptr, qfalse); }

int Cvar_IntValue(const char *name) {
    cvar_t *var = Cvar_Find(name);
    return var ? var->integer : 0;
}

float Cvar_FloatValue(const char *name) {
    cvar_t *var = Cvar_Find(name);
    return var ? var->value : 0.0f;
}

void Cvar_StringValueToBuffer(const char *name, char *buffer, int size) {
    cvar_t *var = Cvar_Find(name);
    Q_strncpyz(buffer, var ? var->string : "", size);
}

int Cvar_GetFlags(const char *name) {
    cvar_t *var = Cvar_Find(name);
    return var ? var->flags : CVAR_NONEXISTENT;
}

void Cvar_CheckRange(cvar_t *var, float minValue, float maxValue, qboolean integral) {
    if (!var)
        return;
    cvarEntry_t *entry = EntryOf(var);
    entry->hasRange = true;
    entry->minValue = minValue;
    entry->maxValue = maxValue;
    entry->integral = integral != 0;
    std::string text = ClampToRange(entry, var->string);
    StoreValue(var, text.c_str());
}

const char *Cvar_BuildBigInfoString(int bit) {
    static char info[BIG_INFO_STRING];
    info[0] = '\0';
    for (cvarEntry_t *entry : Table()) {
        const cvar_t *var = &entry->record;
        if (var->flags & bit)
            Info_SetValueForKey_Big(info, var->name, var->string);   // unsafe texts are left out
    }
    return info;
}

std::string Cvar_ArchivedText() {
    std::vector<const cvar_t *> archived;
    for (cvarEntry_t *entry : Table())
        if ((entry->record.flags & CVAR_ARCHIVE) && !(entry->record.flags & CVAR_TEMP))
            archived.push_back(&entry->record);
    std::sort(archived.begin(), archived.end(),
              [](const cvar_t *a, const cvar_t *b) { return Q_stricmp(a->name, b->name) < 0; });
    std::string text;
    for (const cvar_t *var : archived) {
        const char *value = var->latchedString ? var->latchedString : var->string;
        text += "seta " + std::string(var->name) + " \"" + ConfigSafeText(value) + "\"\n";
    }
    return text;
}

void Cvar_WriteArchived(fileHandle_t f) { WriteText(f, Cvar_ArchivedText().c_str()); }

qboolean Cvar_ArchiveChanged() { return archiveChanged ? qtrue : qfalse; }
void Cvar_ClearArchiveChanged() { archiveChanged = false; }
void Cvar_SetArchiveChanged() { archiveChanged = true; }

void Cvar_SetDescription(cvar_t *var, const char *description) {
    if (var)
        EntryOf(var)->description = description ? description : "";
}

const char *Cvar_Description(const cvar_t *var) {
    return var ? reinterpret_cast<const cvarEntry_t *>(var)->description.c_str() : "";
}

qboolean Cvar_Command() {
    cvar_t *var = Cvar_Find(Cmd_Arg(0));
    if (!var)
        return qfalse;
    if (Cmd_ArgCount() == 1) {
        Com_PrintMessage("\"%s\" is:\"%s^7\" default:\"%s^7\"\n", var->name, var->string, var->resetString);
        if (var->latchedString)
            Com_PrintMessage("latched: \"%s\"\n", var->latchedString);
        if (!EntryOf(var)->description.empty())
            Com_PrintMessage("%s\n", EntryOf(var)->description.c_str());
        return qtrue;
    }
    Cvar_SetChecked(var->name, Cmd_ArgsFrom(1), qfalse);
    return qtrue;
}

// ---------------------------------------------------------------------------------------------
// Module copies.

void Cvar_RegisterForModule(cvarModuleCopy_t *copy, const char *name, const char *value, int flags) {
    // What a module may ask for: the plain behaviour flags, not the engine's own markers.
    static const struct { int flag; const char *what; } forbidden[] = {
        {CVAR_USER_CREATED, "user-created"},
        {CVAR_PROTECTED, "protected"},
        {CVAR_MODULE_CREATED, "module-created"},
    };
    for (const auto &f : forbidden)
        if (flags & f.flag) {
            Com_PrintMessage("WARNING: a module may not mark %s as %s; flag 0x%x dropped\n", name, f.what, f.flag);
            flags &= ~f.flag;
        }
    cvar_t *var = Cvar_Get(name, value, flags | CVAR_MODULE_CREATED);
    if (!copy)
        return;
    copy->handle = EntryOf(var)->index;
    copy->modificationCount = -1;
    Cvar_Update(copy);
}

void Cvar_Update(cvarModuleCopy_t *copy) {
    if (!copy)
        return;
    if (copy->handle < 0 || copy->handle >= Cvar_Count())
        Com_RaiseError(ERR_FATAL, "Cvar_Update: handle out of range");
    const cvar_t *var = &Table()[size_t(copy->handle)]->record;
    if (var->modificationCount == copy->modificationCount)
        return;
    copy->modificationCount = var->modificationCount;
    Q_strncpyz(copy->string, var->string, sizeof(copy->string));
    copy->value = var->value;
    copy->integer = var->integer;
}

// ---------------------------------------------------------------------------------------------
// Console commands.

namespace {
// set, seta, sets, setu: the value is every argument after the name, joined.
void SetWithFlag(const char *command, int flag) {
    if (Cmd_ArgCount() < 3) {
        Com_PrintMessage("usage: %s <variable> <value>\n", command);
        return;
    }
    cvar_t *var = Cvar_SetChecked(Cmd_Arg(1), Cmd_ArgsFrom(2), qfalse);
    if (!var || !flag)
        return;
    if ((flag & CVAR_ARCHIVE) && !(var->flags & CVAR_ARCHIVE))
        archiveChanged = true;
    var->flags |= flag;
}

void Cvar_Set_f() { SetWithFlag("set", 0); }
void Cvar_SetA_f() { SetWithFlag("seta", CVAR_ARCHIVE); }
void Cvar_SetS_f() { SetWithFlag("sets", CVAR_SERVERINFO); }
void Cvar_SetU_f() { SetWithFlag("setu", CVAR_USERINFO); }

void Cvar_Reset_f() {
    if (Cmd_ArgCount() != 2) {
        Com_PrintMessage("usage: reset <variable>\n");
        return;
    }
    Cvar_Reset(Cmd_Arg(1));
}

// toggle <variable> [value ...]: flips 0 and 1, or steps through the listed values.
void Cvar_Toggle_f() {
    int c = Cmd_ArgCount();
    if (c < 2) {
        Com_PrintMessage("usage: toggle <variable> [value1 value2 ...]\n");
        return;
    }
    cvar_t *var = Cvar_Find(Cmd_Arg(1));
    if (c == 2) {
        Cvar_SetChecked(Cmd_Arg(1), (var && var->integer) ? "0" : "1", qfalse);
        return;
    }
    const char *current = var ? var->string : "";
    for (int i = 2; i < c - 1; i++)
        if (!strcmp(current, Cmd_Arg(i))) {
            Cvar_SetChecked(Cmd_Arg(1), Cmd_Arg(i + 1), qfalse);
            return;
        }
    Cvar_SetChecked(Cmd_Arg(1), Cmd_Arg(2), qfalse);
}

// cvar_restart: every cvar the user may set goes back to its default. Cvars the user created are
// emptied and leave the configuration (their records stay: libraries may hold them).
void Cvar_Restart_f() {
    for (cvarEntry_t *entry : Table()) {
        cvar_t *var = &entry->record;
        if (var->flags & (CVAR_ROM | CVAR_INIT | CVAR_NORESTART))
            continue;
        if (var->flags & CVAR_USER_CREATED) {
            var->flags &= ~CVAR_ARCHIVE;
            ReplaceString(&var->latchedString, nullptr);
            StoreValue(var, "");
            continue;
        }
        ReplaceString(&var->latchedString, nullptr);
        if (strcmp(var->string, var->resetString))
            StoreValue(var, var->resetString);
    }
    archiveChanged = true;
}

// cvarlist [prefix]
void Cvar_List_f() {
    const char *prefix = Cmd_Arg(1);
    std::vector<const cvar_t *> shown;
    for (cvarEntry_t *entry : Table())
        if (!prefix[0] || !Q_stricmpn(entry->record.name, prefix, int(strlen(prefix))))
            shown.push_back(&entry->record);
    std::sort(shown.begin(), shown.end(),
              [](const cvar_t *a, const cvar_t *b) { return Q_stricmp(a->name, b->name) < 0; });
    for (const cvar_t *var : shown) {
        int f = var->flags;
        Com_PrintMessage("%c%c%c%c%c%c%c %s \"%s\"\n", (f & CVAR_SERVERINFO) ? 'S' : ' ',
                         (f & CVAR_USERINFO) ? 'U' : ' ', (f & CVAR_ROM) ? 'R' : ' ', (f & CVAR_INIT) ? 'I' : ' ',
                         (f & CVAR_ARCHIVE) ? 'A' : ' ', (f & CVAR_LATCH) ? 'L' : ' ', (f & CVAR_CHEAT) ? 'C' : ' ',
                         var->name, var->string);
    }
    Com_PrintMessage("%i cvars shown, %i in all\n", int(shown.size()), Cvar_Count());
}
}

void Cvar_Init() {
    static bool done = false;
    if (done)
        return;
    done = true;
    com_developer = Cvar_Get("developer", "0", CVAR_TEMP);
    Cmd_AddCommand("set", Cvar_Set_f);
    Cmd_AddCommand("seta", Cvar_SetA_f);
    Cmd_AddCommand("sets", Cvar_SetS_f);
    Cmd_AddCommand("setu", Cvar_SetU_f);
    Cmd_AddCommand("reset", Cvar_Reset_f);
    Cmd_AddCommand("toggle", Cvar_Toggle_f);
    Cmd_AddCommand("cvarlist", Cvar_List_f);
    Cmd_AddCommand("cvar_restart", Cvar_Restart_f);
}
