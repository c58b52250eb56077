// NPC definitions: "ext_data/NPCs.cfg" and the ".npc" files after it, read once into one text;
// an NPC's block fills its client and NPC records when it spawns. Also the token readers every
// text-data reader of the game library uses, and the team words.
#include "npc/npc_local.h"
#include "game/g_cmds.h"
#include "shared/q_string.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

// The text every block search starts from, one NUL-terminated string. NPC_LoadDefinitions refills
// it from the start, and the readers here walk it with a cursor of their own and leave it
// unchanged, so it can be searched again for each spawn.
char npcDefinitionText[NPC_DEFINITION_TEXT_SIZE];

// The index of a word is its team number, so "ombrix" is 2 and the order must follow the team
// values. Slot 0 is the empty word for no team. If NUM_TEAM_WORDS grows without a new word here,
// the extra slots are null pointers and the name search would compare against them.
const char *const teamNameTable[NUM_TEAM_WORDS] = {
    "", "helmoran", "ombrix", "parasite", "kralvans", "tarkesh", "brinor", "ghedrin", "imperial", "velquor",
    "species7394", "dreadnought", "forge", "disguise", "player (not valid)",
};

// ---- token readers

namespace {

// With acrossLines false, a line that ends early gives an empty token, so a key without its value
// does not swallow the key on the next line.
const char *NextToken(const char **cursor, bool acrossLines) {
    return COM_ParseExt(cursor, acrossLines ? qtrue : qfalse);
}

// The leading decimal number of a token, held at the edges of the int range.
int LeadingInt(const char *text) {
    errno = 0;
    // strtoll itself stops at the ends of the long long range, so even a number too long for it
    // lands on the right side of the two tests: 99999999999 gives 2147483647. A token without
    // leading digits gives 0, and "12abc" gives 12.
    const long long value = strtoll(text, nullptr, 10);
    if (value > 2147483647LL)
        return 2147483647;
    if (value < -2147483647LL - 1)
        return int(-2147483647LL - 1);
    return int(value);
}

} // namespace

// Returns 0 when the token matches, ignoring case, and 1 when it doesn't, the reverse of a bool.
// FindBlock compares the result with 0 for that reason. The token is used up either way.
int G_ExpectToken(const char **cursor, const char *text) {
    const char *token = NextToken(cursor, true);
    if (!token[0]) {
        G_PrintToConsole("unexpected EOF\n");
        return 1;
    }
    if (Q_stricmp(token, text) != 0) {
        G_PrintToConsole("required string '%s' missing\n", text);
        return 1;
    }
    return 0;
}

// Reports success even at the end of a line, where the word is empty. The result points into the
// parser's own buffer, so it must be used or copied before the next token is read.
int G_ParseStringToken(const char **cursor, const char **out) {
    *out = NextToken(cursor, false);
    return 0;
}

// Returns 1 on an empty token and leaves *out as it was, which lets callers keep a default. The
// message speaks of EOF, but a value missing at the end of a line prints it too. A word that is no
// number counts as 0 and succeeds.
int G_ParseIntToken(const char **cursor, int *out) {
    const char *token = NextToken(cursor, false);
    if (!token[0]) {
        G_PrintToConsole("unexpected EOF\n");
        return 1;
    }
    *out = LeadingInt(token);
    return 0;
}

// Follows the same return rule as the int reader. atof gives 0 for a word that is no number, and
// it also accepts "nan" and "inf", so range checks are left to the caller.
int G_ParseFloatToken(const char **cursor, float *out) {
    const char *token = NextToken(cursor, false);
    if (!token[0]) {
        G_PrintToConsole("unexpected EOF\n");
        return 1;
    }
    *out = float(atof(token));
    return 0;
}

int G_TeamNumberByName(const char *name) {
    if (!name)
        return 0;
    // Starts at 1 so that an empty name isn't matched to slot 0 as if it were a word of the table.
    // The result is 0 all the same, as it is for null and for unknown names.
    for (int i = 1; i < NUM_TEAM_WORDS; i++)
        if (Q_stricmp(teamNameTable[i], name) == 0)
            return i;
    return 0;
}

const char *G_TeamNameByNumber(int team) { return team >= 1 && team < NUM_TEAM_WORDS ? teamNameTable[team] : ""; }

// ---- loading the text

namespace {

const char *const definitionFile = "ext_data/NPCs.cfg";
// Bytes for all the ".npc" names together, each with its closing NUL, not a number of files.
enum { NPC_FILE_LIST_SIZE = 2048 };

} // namespace

void NPC_LoadDefinitions() {
    // Emptied first, so if the main file can't be read the text is an empty string and block
    // searches find nothing. In that case the ".npc" files are not read either.
    npcDefinitionText[0] = '\0';
    G_PrintToConsole("Parsing %s\n", definitionFile);
    void *buffer = nullptr;
    const int length = gameImports.LoadWholeFile(definitionFile, &buffer);
    if (length < 0 || !buffer) {
        G_PrintToConsole("file not found\n");
        return;
    }
    // One byte is kept for the closing NUL. The buffer is given back before the error is raised,
    // and the copy below relies on G_DropError not returning.
    if (length > NPC_DEFINITION_TEXT_SIZE - 1) {
        gameImports.FreeWholeFile(buffer);
        G_DropError("%s is too large", definitionFile);
    }
    memcpy(npcDefinitionText, buffer, size_t(length));
    npcDefinitionText[length] = '\0';
    gameImports.FreeWholeFile(buffer);
    // The file's own text ends at its first NUL, and the next file follows there.
    int total = int(strlen(npcDefinitionText));

    char list[NPC_FILE_LIST_SIZE];
    // The listing is a run of names, each ended by its NUL. Clearing the buffer makes the unused
    // rest read as an empty name, which ends the loop below, and the NUL forced into the last byte
    // keeps strlen inside the buffer even when the listing fills it.
    memset(list, 0, sizeof list);
    const int count = gameImports.ListFiles("ext_data", ".npc", list, sizeof list);
    list[sizeof list - 1] = '\0';
    const char *name = list;
    for (int i = 0; i < count && name < list + sizeof list && name[0]; i++, name += strlen(name) + 1) {
        G_PrintToConsole("Parsing %s\n", name);
        char fileName[MAX_QPATH], path[2 * MAX_QPATH];
        // Cutting the name to MAX_QPATH first leaves room for the folder prefix in path, which is
        // twice that size.
        Q_strncpyz(fileName, name, sizeof fileName);
        snprintf(path, sizeof path, "ext_data/%s", fileName);
        void *file = nullptr;
        const int fileLength = gameImports.LoadWholeFile(path, &file);
        // An unreadable extension is passed over and total stays put, so the next file is appended
        // right where this one would have gone.
        if (fileLength < 0 || !file) {
            G_PrintToConsole("error reading file\n");
            continue;
        }
        // Only the part before a NUL is taken, looking no further than the file's length. A NUL
        // copied into the middle of the text would hide everything appended after it from the
        // parser.
        const int textLength = int(strnlen(static_cast<const char *>(file), size_t(fileLength)));
        if (total + textLength > NPC_DEFINITION_TEXT_SIZE - 1) {
            gameImports.FreeWholeFile(file);
            G_DropError("NPC extensions (*.npc) are too large");
        }
        // Overwrites the closing NUL of the text so far, then puts a new one after the added part,
        // so the text is whole after each file. As FindBlock takes the first match, a block in the
        // main file wins over one of the same name in an extension.
        memcpy(npcDefinitionText + total, file, size_t(textLength));
        total += textLength;
        npcDefinitionText[total] = '\0';
        gameImports.FreeWholeFile(file);
    }
}

// ---- one NPC's block

namespace {

struct wordValue_t {
    const char *word;
    int value;
};

// Two words may share a value, as "harvester" and "biohulk" do. Words are matched whole and
// without regard to case.
const wordValue_t raceWords[] = {
    { "human", RACE_HUMAN }, { "ombrix", RACE_OMBRIX }, { "tarkesh", RACE_TARKESH }, { "ghedrin", RACE_GHEDRIN },
    { "brinor", RACE_BRINOR }, { "velquor", RACE_VELQUOR }, { "species7394", RACE_SPECIES7394 },
    { "dreadnought", RACE_DREADNOUGHT }, { "harvester", RACE_HARVESTER }, { "biohulk", RACE_HARVESTER },
    { "reaver", RACE_REAVER }, { "avatar", RACE_AVATAR }, { "parasite", RACE_PARASITE },
    { "aldrani", RACE_ALDRANI }, { "mirellan", RACE_MIRELLAN }, { "quessan", RACE_QUESSAN },
    { "rhuvian", RACE_RHUVIAN }, { "osgarin", RACE_OSGARIN }, { "hologram", RACE_HOLOGRAM },
};
const wordValue_t rankWords[] = {
    { "civilian", RANK_CIVILIAN }, { "crewman", RANK_CREWMAN }, { "ensign", RANK_ENSIGN }, { "ltjg", RANK_LT_JG },
    { "lt", RANK_LT }, { "ltcomm", RANK_LT_COMM }, { "commander", RANK_COMMANDER }, { "captain", RANK_CAPTAIN },
};
const wordValue_t moveTypeWords[] = {
    { "static", MT_STATIC }, { "walk", MT_WALK }, { "runjump", MT_RUNJUMP }, { "flyswim", MT_FLYSWIM },
};

template <size_t N> int WordValue(const wordValue_t (&table)[N], const char *word) {
    for (const wordValue_t &row : table)
        if (Q_stricmp(row.word, word) == 0)
            return row.value;
    return 0;   // the first value of each table stands for any other word
}

// A pooled copy that never points back into the token buffer.
char *Pooled(const char *text) {
    // One shared byte stands for all empty strings, so callers get a non-null pointer for null or
    // empty text, but must not write through it.
    static char empty[1] = "";
    return text && text[0] ? G_PoolString(text) : empty;
}

// A sound folder: the word up to its first "/".
char *SoundFolder(const char *word) {
    // Works on a copy because the slash is overwritten: "oskaru/harrad" becomes "oskaru". A word
    // without a slash is kept whole, up to 63 characters.
    char folder[64];
    Q_strncpyz(folder, word, sizeof folder);
    if (char *slash = strchr(folder, '/'))
        *slash = '\0';
    return Pooled(folder);
}

// Moves the cursor past the "{" of the named block; false when the text has none.
bool FindBlock(const char *typeName, const char **cursor) {
    // Searching "crew { ... } guard { ... }" for guard reads crew, then its "{", skips that
    // section, reads guard and expects the "{" after it. Skipping whole sections keeps keys and
    // values inside other blocks from being taken for block names.
    const char *token = COM_Parse(cursor);
    while (token[0]) {
        if (Q_stricmp(token, typeName) == 0)
            return G_ExpectToken(cursor, "{") == 0;
        token = COM_Parse(cursor);
        // When no "{" follows a name, the token just read isn't lost: it goes round the loop as
        // the next candidate name.
        if (token[0] == '{' && !token[1]) {
            SkipBracedSection(cursor);
            token = COM_Parse(cursor);
        }
    }
    return false;
}

// Runs before the block is read, so a key that is missing or rejected leaves the value set here.
// Fields not set here, such as race, rank, teams, shootDistance and defaultBehavior, keep what the
// records already held.
void ApplyDefaults(gentity *npc) {
    gameClient_t *client = npc->client;
    npcInfo_t *info = npc->NPC;
    clientAnimFields_t &body = BG_ClientAnimFields(client);
    npcStats_t &stats = info->stats;
    stats.aggression = 3;
    info->aim = 3;
    stats.earshot = 1024;
    stats.evasion = 3;
    stats.hfov = 75;
    stats.intelligence = 3;
    stats.move = 3;
    stats.reactions = 3;
    // Already halved: the vfov key stores half of its number, so this equals a key of 90, while
    // hfov above is stored whole.
    stats.vfov = 45;
    stats.vigilance = 0.1f;
    stats.visrange = 1024;
    info->moveType = MT_RUNJUMP;
    info->runSpeed = 300;
    info->walkSpeed = 90;
    stats.yawSpeed = 90;
    info->acceleration = 15;
    VectorSet(client->modelScale, 100, 100, 100);
    Q_strncpyz(body.headModel, "vessik", sizeof body.headModel);
    Q_strncpyz(body.torsoModel, "dravex", sizeof body.torsoModel);
    Q_strncpyz(body.legsModel, "dravex", sizeof body.legsModel);
    body.headYawRangeLeft = body.headYawRangeRight = 80;
    body.headPitchRangeUp = body.headPitchRangeDown = 45;
    body.torsoYawRangeLeft = body.torsoYawRangeRight = 90;
    body.torsoPitchRangeUp = 30;
    body.torsoPitchRangeDown = 50;
    // The box and the two heights below agree with each other: the feet are 24 under the origin
    // and the top is 32 over it, the same as a height key of 56 and a crouchheight key of 40.
    VectorSet(npc->mins, -12, -12, -24);
    VectorSet(npc->maxs, 12, 12, 32);
    client->crouchHeight = 16;
    client->standHeight = 32;
}

void SetLegsModel(gentity *npc, const char *model) {
    clientAnimFields_t &body = BG_ClientAnimFields(npc->client);
    Q_strncpyz(body.legsModel, model, sizeof body.legsModel);
}

// The style changes only the wording and colour of the message. In both cases the value is refused
// and the field is left alone.
enum rejectStyle_t { REJECT_WARNING, REJECT_BAD };

void Reject(rejectStyle_t style, const char *key, const char *typeName) {
    if (style == REJECT_WARNING)
        G_PrintToConsole("^3WARNING: bad %s in NPC '%s'\n", key, typeName);
    else
        G_PrintToConsole("bad %s in NPC '%s'\n", key, typeName);
}

// An int key within [low, high]; true when the value was taken into *out.
bool IntKey(const char **cursor, const char *key, const char *typeName, int low, int high, rejectStyle_t style,
            int *out) {
    // Reads into a local so that *out changes only for an accepted value: "aggression 7" prints a
    // message and the default 3 stays. The refused number has been read from the block by then, so
    // the next token is again a key.
    int value = 0;
    if (G_ParseIntToken(cursor, &value))
        return false;
    if (value < low || value > high) {
        Reject(style, key, typeName);
        return false;
    }
    *out = value;
    return true;
}

bool FloatKey(const char **cursor, const char *key, const char *typeName, float *out) {
    float value = 0;
    if (G_ParseFloatToken(cursor, &value))
        return false;
    // Written as a negation because every comparison with NaN is false; a plain test for value < 0
    // would let it through. Zero is accepted.
    if (!(value >= 0)) {   // a negative value, or no number at all
        Reject(REJECT_BAD, key, typeName);
        return false;
    }
    *out = value;
    return true;
}

// The largest int, so with it as the upper bound IntKey checks only the lower one.
enum { ANY = 0x7fffffff };

// A height over the feet as a height over the origin, 24 units above them; the lowest heights
// of the int range stay at its edge instead of wrapping.
int AboveFeet(int height) { return height < -2147483647 + 24 ? -2147483647 - 1 : height - 24; }

// One key of a definition block, read from the cursor into the NPC being set up.
struct DefinitionKey {
    // The key as spelled in the block, in whatever case was used there; AxisScale reads its letter
    // from it.
    const char *key;
    const char **cursor;
    const char *typeName;
    gentity *npc;
    gameClient_t *client;
    npcInfo_t *info;
    // These references point into the NPC's own records, so a reader's write takes effect at once.
    // The object itself lives for a single key.
    clientAnimFields_t &body;
    npcStats_t &stats;

    // The next word of the block, null when there is none.
    const char *Word() {
        const char *word = nullptr;
        G_ParseStringToken(cursor, &word);
        return word;
    }
    // A head or torso model; "none" leaves the part off, and it turns no more.
    template <size_t N> void PartModel(char (&model)[N], int &yawLeft, int &yawRight, int &pitchUp, int &pitchDown) {
        const char *word = Word();
        if (!Q_stricmp(word, "none")) {
            // Clearing the ranges makes the order of keys matter: a range key placed before a
            // "none" model is wiped, one placed after it is kept. A named model leaves the ranges
            // as they are.
            model[0] = '\0';
            yawLeft = yawRight = pitchUp = pitchDown = 0;
        } else {
            Q_strncpyz(model, word, N);
        }
    }
    // A sound folder, unless the entity's flags keep that set of sounds off.
    void SoundFolderKey(unsigned refused, char *clientInfo_t::*folder) {
        // The word is read even when the flags refuse it; left in place, it would be taken for the
        // next key of the block.
        const char *word = Word();
        if (!(unsigned(npc->svFlags) & refused))
            client->clientInfo.*folder = SoundFolder(word);
    }

    void HeadModel() {
        PartModel(body.headModel, body.headYawRangeLeft, body.headYawRangeRight, body.headPitchRangeUp, body.headPitchRangeDown);
    }
    void TorsoModel() {
        PartModel(body.torsoModel, body.torsoYawRangeLeft, body.torsoYawRangeRight, body.torsoPitchRangeUp,
                  body.torsoPitchRangeDown);
    }
    void LegsModel() {
        // The model name is stored first, and the animation set is then looked up from that stored
        // copy and not from the token, whose buffer the next read may reuse.
        SetLegsModel(npc, Word());
        G_ParseAnimFileSet(body.legsModel, &client->clientInfo.animFileIndex, 0);
    }
    void HeadYawRangeLeft() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.headYawRangeLeft); }
    void HeadYawRangeRight() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.headYawRangeRight); }
    void HeadPitchRangeUp() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.headPitchRangeUp); }
    void HeadPitchRangeDown() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.headPitchRangeDown); }
    void TorsoYawRangeLeft() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.torsoYawRangeLeft); }
    void TorsoYawRangeRight() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.torsoYawRangeRight); }
    void TorsoPitchRangeUp() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.torsoPitchRangeUp); }
    void TorsoPitchRangeDown() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &body.torsoPitchRangeDown); }
    void UniformScale() {
        int value = 0;
        // Sets all three axes, so in a block that also has scaleX, scaleY or scaleZ this key must
        // come first or it overwrites them.
        if (IntKey(cursor, key, typeName, 0, ANY, REJECT_BAD, &value))
            VectorSet(client->modelScale, float(value), float(value), float(value));
    }
    void AxisScale() {
        int value = 0;
        // key[5] is the letter after "scale": for "scaleY", 'y' - 'x' gives index 1. The index
        // stays within 0 to 2 because the table sends only the three axis keys here.
        if (IntKey(cursor, key, typeName, 0, ANY, REJECT_BAD, &value))
            client->modelScale[tolower(static_cast<unsigned char>(key[5])) - 'x'] = float(value);
    }
    void BoltOn() {
        char name[MAX_QPATH];
        // Copied out of the token buffer, so the name stays good through whatever the attach call
        // parses.
        Q_strncpyz(name, Word(), sizeof name);
        G_AttachBoltOn(npc, name);
    }
    // The ratings here run from 1 to 5; anything else leaves the default of 3 in place.
    void Aggression() { IntKey(cursor, key, typeName, 1, 5, REJECT_BAD, &stats.aggression); }
    void Aim() { IntKey(cursor, key, typeName, 1, 5, REJECT_BAD, &info->aim); }
    void Intelligence() { IntKey(cursor, key, typeName, 1, 5, REJECT_BAD, &stats.intelligence); }
    void Move() { IntKey(cursor, key, typeName, 1, 5, REJECT_BAD, &stats.move); }
    void Reactions() { IntKey(cursor, key, typeName, 1, 5, REJECT_BAD, &stats.reactions); }
    void Evasion() { IntKey(cursor, key, typeName, 1, 5, REJECT_WARNING, &stats.evasion); }
    void Earshot() { FloatKey(cursor, key, typeName, &stats.earshot); }
    void ShootDistance() { FloatKey(cursor, key, typeName, &stats.shootDistance); }
    void Vigilance() { FloatKey(cursor, key, typeName, &stats.vigilance); }
    void VisRange() { FloatKey(cursor, key, typeName, &stats.visrange); }
    void HorizontalFov() { IntKey(cursor, key, typeName, 30, 180, REJECT_BAD, &stats.hfov); }
    void VerticalFov() {
        int value = 0;
        // The range is checked on the full angle and half of it is stored, rounded down: 60 gives
        // 30 and 45 gives 22, so the field ends up between 15 and 90.
        if (IntKey(cursor, key, typeName, 30, 180, REJECT_BAD, &value))
            stats.vfov = value >> 1;
    }
    // An unknown word isn't reported; it sets the table's fallback value over whatever was there.
    void Race() { client->race = WordValue(raceWords, Word()); }
    void Rank() { info->rank = WordValue(rankWords, Word()); }
    // Pooled because the entity keeps the pointer, while the token buffer is reused by the next
    // read.
    void FullName() { npc->fullName = Pooled(Word()); }
    void PlayerTeam() { client->playerTeam = G_TeamNumberByName(Word()); }
    void EnemyTeam() { client->enemyTeam = G_TeamNumberByName(Word()); }
    void Width() {
        int value = 0;
        if (!G_ParseIntToken(cursor, &value)) {
            // The number is the distance from the middle to each side, so "width 12" gives a box
            // 24 units wide.
            const float w = float(value);
            npc->mins[0] = npc->mins[1] = -w;
            npc->maxs[0] = npc->maxs[1] = w;
        }
    }
    void Height() {
        int value = 0;
        if (!G_ParseIntToken(cursor, &value)) {
            // The feet stay at -24 and only the top moves: "height 56" gives a standHeight and a
            // box top of 32. The two are set together and should stay equal.
            npc->mins[2] = -24;
            client->standHeight = AboveFeet(value);
            npc->maxs[2] = float(client->standHeight);
        }
    }
    void CrouchHeight() {
        int value = 0;
        // Measured from the feet like the standing height, so 40 is stored as 16. The box is not
        // touched.
        if (!G_ParseIntToken(cursor, &value))
            client->crouchHeight = AboveFeet(value);
    }
    void MoveType() { info->moveType = WordValue(moveTypeWords, Word()); }
    void YawSpeed() {
        int value = 0;
        // The lower bound is 1, so a turning speed of 0 is refused. It goes through a local
        // because the field is a float and IntKey writes an int.
        if (IntKey(cursor, key, typeName, 1, ANY, REJECT_BAD, &value))
            stats.yawSpeed = float(value);
    }
    void WalkSpeed() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &info->walkSpeed); }
    void RunSpeed() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &info->runSpeed); }
    void Acceleration() { IntKey(cursor, key, typeName, 0, ANY, REJECT_WARNING, &info->acceleration); }
    // The number is used as a behaviour state, so the upper bound is the last valid one.
    void Behavior() { IntKey(cursor, key, typeName, 0, NUM_BSTATES - 1, REJECT_WARNING, &info->defaultBehavior); }
    void BasicSounds() { SoundFolderKey(SVF_NO_BASIC_SOUNDS, &clientInfo_t::customBasicSoundDir); }
    void CombatSounds() { SoundFolderKey(SVF_NO_COMBAT_SOUNDS, &clientInfo_t::customCombatSoundDir); }
    void ExtraSounds() { SoundFolderKey(SVF_NO_EXTRA_SOUNDS, &clientInfo_t::customExtraSoundDir); }
    void KralSounds() { SoundFolderKey(SVF_NO_KRAL_SOUNDS, &clientInfo_t::customKralSoundDir); }
};

// The keys a definition block may hold, each with its reader.
const struct {
    const char *name;
    // A reader must take its own value from the cursor, as ParseKey does not do it for it. A new
    // key that names a model or a sound folder also has to be known to CG_PrecacheNPCType, which
    // has its own list.
    void (DefinitionKey::*read)();
} definitionKeys[] = {
    { "headmodel", &DefinitionKey::HeadModel },
    { "torsomodel", &DefinitionKey::TorsoModel },
    { "legsmodel", &DefinitionKey::LegsModel },
    { "headYawRangeLeft", &DefinitionKey::HeadYawRangeLeft },
    { "headYawRangeRight", &DefinitionKey::HeadYawRangeRight },
    { "headPitchRangeUp", &DefinitionKey::HeadPitchRangeUp },
    { "headPitchRangeDown", &DefinitionKey::HeadPitchRangeDown },
    { "torsoYawRangeLeft", &DefinitionKey::TorsoYawRangeLeft },
    { "torsoYawRangeRight", &DefinitionKey::TorsoYawRangeRight },
    { "torsoPitchRangeUp", &DefinitionKey::TorsoPitchRangeUp },
    { "torsoPitchRangeDown", &DefinitionKey::TorsoPitchRangeDown },
    { "scale", &DefinitionKey::UniformScale },
    { "scaleX", &DefinitionKey::AxisScale },
    { "scaleY", &DefinitionKey::AxisScale },
    { "scaleZ", &DefinitionKey::AxisScale },
    { "boltOn", &DefinitionKey::BoltOn },
    { "aggression", &DefinitionKey::Aggression },
    { "aim", &DefinitionKey::Aim },
    { "intelligence", &DefinitionKey::Intelligence },
    { "move", &DefinitionKey::Move },
    { "reactions", &DefinitionKey::Reactions },
    { "evasion", &DefinitionKey::Evasion },
    { "earshot", &DefinitionKey::Earshot },
    { "shootDistance", &DefinitionKey::ShootDistance },
    { "vigilance", &DefinitionKey::Vigilance },
    { "visrange", &DefinitionKey::VisRange },
    { "hfov", &DefinitionKey::HorizontalFov },
    { "vfov", &DefinitionKey::VerticalFov },
    { "race", &DefinitionKey::Race },
    { "rank", &DefinitionKey::Rank },
    { "fullName", &DefinitionKey::FullName },
    { "playerTeam", &DefinitionKey::PlayerTeam },
    { "enemyTeam", &DefinitionKey::EnemyTeam },
    { "width", &DefinitionKey::Width },
    { "height", &DefinitionKey::Height },
    { "crouchheight", &DefinitionKey::CrouchHeight },
    { "movetype", &DefinitionKey::MoveType },
    { "yawSpeed", &DefinitionKey::YawSpeed },
    { "walkSpeed", &DefinitionKey::WalkSpeed },
    { "runSpeed", &DefinitionKey::RunSpeed },
    { "acceleration", &DefinitionKey::Acceleration },
    { "behavior", &DefinitionKey::Behavior },
    { "snd", &DefinitionKey::BasicSounds },
    { "sndcombat", &DefinitionKey::CombatSounds },
    { "sndextra", &DefinitionKey::ExtraSounds },
    { "sndkral", &DefinitionKey::KralSounds },
};

// One key of a block; false when the key is none of the table's.
bool ParseKey(const char *key, const char **cursor, const char *typeName, gentity *npc) {
    for (const auto &row : definitionKeys) {
        if (Q_stricmp(key, row.name) == 0) {
            // Built anew for each key, since the key text and the references belong to this one
            // read.
            DefinitionKey reader{ key, cursor, typeName, npc, npc->client, npc->NPC, BG_ClientAnimFields(npc->client),
                                  npc->NPC->stats };
            (reader.*row.read)();
            // True means the key was known, even if its value was refused, so the caller doesn't
            // skip the rest of the line.
            return true;
        }
    }
    return false;
}

// A pick of n: uniform 0..n-1 from one 15-bit draw.
int Pick(int n) { return int((rand() & 32767) * n / 32768); }

void RegisterWithClientGame(gentity *npc) {
    // Before the level's graphics are loaded there is nothing to register with, and the NPC is
    // still set up in full.
    if (!levelGraphicsLoaded)
        return;
    // The entity number is the distance from the start of the entity array, so npc must be an
    // element of it.
    CG_RegisterEntityClient(int(npc - gameEntities));
    CG_LoadVoiceSounds(&npc->client->clientInfo);
    CG_RegisterTeamMedia(npc->client->playerTeam);
}

} // namespace

void NPC_RandomCrewLook(gentity *npc) {
    gameClient_t *client = npc->client;
    clientAnimFields_t &body = BG_ClientAnimFields(client);
    // One draw in three, about, gives the "crewfemale" look and the rest give "crewthin".
    const int s = Pick(3);
    int t = Pick(3);
    if (s == 0) {
        static const char *const heads[] = { "lusset", "lusset/ineth", "lusset/crandle" };
        static const char *const torsos[] = { "crewfemale/gold",   "crewfemale",        "crewfemale/blue",
                                              "crewfemale/aframG", "crewfemale/aframR", "crewfemale/aframB" };
        const int head = Pick(3);
        // The third head goes with the last three torsos, so t is drawn again: a Pick of 1 makes
        // it 4, "crewfemale/aframR". The other two heads keep the first draw, 0 to 2, which picks
        // among the first three torsos.
        if (head == 2)
            t = 3 + Pick(3);
        Q_strncpyz(body.headModel, heads[head], sizeof body.headModel);
        Q_strncpyz(body.torsoModel, torsos[t], sizeof body.torsoModel);
        SetLegsModel(npc, "crewfemale");
    } else {
        static const char *const heads[] = { "oskaru/harrad", "dallow/ellwyn", "doctor/pasty", "bex/fesk", "dallow/zenk" };
        static const char *const torsos[] = { "crewthin/red", "crewthin", "crewthin/blue" };
        Q_strncpyz(body.headModel, heads[Pick(5)], sizeof body.headModel);
        Q_strncpyz(body.torsoModel, torsos[t], sizeof body.torsoModel);
        SetLegsModel(npc, "crewthin");
    }
    // Shifting a 15-bit draw right by 11 leaves 0 to 15, so the scale is a whole number from 87 to
    // 102, the same on all axes.
    const float scale = float(87 + ((rand() & 32767) >> 11));
    VectorSet(client->modelScale, scale, scale, scale);
    client->race = RACE_HUMAN;
    npc->NPC->rank = RANK_CREWMAN;
    client->playerTeam = TEAM_HELMORAN;
    client->clientInfo.customBasicSoundDir = Pooled("vessik");
}

// Returns 1 when the NPC is set up and 0 when a record is null, the type has no block or the text
// ends inside it. Except for null records, a 0 does not undo anything: the name, the defaults and
// any keys read so far stay in place.
int NPC_ParseDefinition(const char *typeName, gentity *npc) {
    if (!npc || !npc->client || !npc->NPC)
        return 0;
    if (!typeName || !typeName[0])
        typeName = "Player";
    char type[64];
    Q_strncpyz(type, typeName, sizeof type);
    // The type name becomes the client's name, set before the search, so it is there even if no
    // block is found.
    Q_strncpyz(npc->client->netname, type, sizeof npc->client->netname);
    ApplyDefaults(npc);

    // This type is made up on the spot and needs no block, so the text isn't searched.
    if (Q_stricmp(type, "random") == 0) {
        NPC_RandomCrewLook(npc);
    } else {
        COM_BeginParseSession(type);
        const char *cursor = npcDefinitionText;
        if (!FindBlock(type, &cursor))
            return 0;
        for (;;) {
            const char *token = COM_Parse(&cursor);
            if (!token[0]) {
                G_PrintToConsole("^1ERROR: unexpected EOF while parsing '%s'\n", type);
                return 0;
            }
            // Both characters are checked, so a longer word that merely begins with a brace
            // doesn't end the block.
            if (token[0] == '}' && !token[1])
                break;
            char key[MAX_TOKEN_CHARS];
            // The token has to be copied, because reading the key's value reuses the parser's
            // buffer while the key is still needed for messages.
            Q_strncpyz(key, token, sizeof key);
            if (!ParseKey(key, &cursor, type, npc)) {
                G_PrintToConsole("WARNING: unknown keyword '%s' while parsing '%s'\n", key, type);
                // Drops the values on the rest of the line, which would otherwise be read as keys
                // and reported one after another.
                Com_SkipLine(&cursor);
            }
        }
    }
    // Comes last for both paths, when models, sound folders and team have their final values.
    RegisterWithClientGame(npc);
    return 1;
}

// An entity without an NPC record counts as a civilian, so callers need not check first.
int NPC_Rank(const gentity *npc) { return npc && npc->NPC ? npc->NPC->rank : RANK_CIVILIAN; }

// Loads the animation set a type will need before any such NPC exists. A "random" type has no
// block to read a legs model from, so it is passed over along with empty names.
void NPC_PrecacheAnimationSet(const char *typeName) {
    if (!typeName || !typeName[0] || Q_stricmp(typeName, "random") == 0)
        return;
    char type[64];
    Q_strncpyz(type, typeName, sizeof type);
    COM_BeginParseSession(type);
    const char *cursor = npcDefinitionText;
    if (!FindBlock(type, &cursor))
        return;
    for (;;) {
        const char *token = COM_Parse(&cursor);
        if (!token[0]) {
            G_PrintToConsole("^1ERROR: unexpected EOF while parsing '%s'\n", type);
            return;
        }
        if (token[0] == '}' && !token[1])
            return;
        // Stops at the first legs model. Other keys and their values simply go by as tokens,
        // without being checked or stored.
        if (Q_stricmp(token, "legsmodel") == 0) {
            const char *word = nullptr;
            G_ParseStringToken(&cursor, &word);
            char model[MAX_QPATH];
            Q_strncpyz(model, word, sizeof model);
            // A throwaway: no client exists yet to hold the index, and the call is made for the
            // loading it does.
            int index = -1;
            G_ParseAnimFileSet(model, &index, 0);
            return;
        }
    }
}

// The client game's level registration, for a spawner whose NPC is not there yet: the models,
// voices and team media its definition names, so the NPC's first appearance loads nothing.
void CG_PrecacheNPCType(gentity *spawner) {
    if (!spawner || !spawner->NPC_type || !spawner->NPC_type[0] || Q_stricmp(spawner->NPC_type, "random") == 0)
        return;
    char type[64];
    Q_strncpyz(type, spawner->NPC_type, sizeof type);
    COM_BeginParseSession(type);
    const char *cursor = npcDefinitionText;
    if (!FindBlock(type, &cursor))
        return;
    // A stand-alone record, as there is no client yet. Starting at zero leaves a null folder for
    // each kind of sound the block doesn't name.
    clientInfo_t info = {};
    char head[MAX_QPATH] = "", torso[MAX_QPATH] = "", legs[MAX_QPATH] = "";
    // One row per entry of soundKeys, by the same index; a fifth sound key would need a fifth row.
    // The info record points into these rows, so they must outlive the registration calls at the
    // end.
    char folders[4][64] = {};
    int team = 0;
    struct soundKey_t {
        const char *key;
        // The same spawn flags that SoundFolderKey checks, so sounds an NPC would refuse are not
        // loaded for its spawner.
        unsigned noFlag;
        char *clientInfo_t::*field;
    };
    static const soundKey_t soundKeys[] = {
        { "snd", SVF_NO_BASIC_SOUNDS, &clientInfo_t::customBasicSoundDir },
        { "sndcombat", SVF_NO_COMBAT_SOUNDS, &clientInfo_t::customCombatSoundDir },
        { "sndextra", SVF_NO_EXTRA_SOUNDS, &clientInfo_t::customExtraSoundDir },
        { "sndkral", SVF_NO_KRAL_SOUNDS, &clientInfo_t::customKralSoundDir },
    };
    for (;;) {
        const char *token = COM_Parse(&cursor);
        if (!token[0]) {
            G_PrintToConsole("^1ERROR: unexpected EOF while parsing '%s'\n", type);
            return;
        }
        if (token[0] == '}' && !token[1])
            break;
        const char *word = nullptr;
        if (!Q_stricmp(token, "headmodel") || !Q_stricmp(token, "torsomodel") || !Q_stricmp(token, "legsmodel")) {
            // The first letter is enough to tell the three keys apart, since the test above let
            // only those through. Both cases are checked because that test ignores case.
            char *out = token[0] == 'h' || token[0] == 'H' ? head : token[0] == 't' || token[0] == 'T' ? torso : legs;
            G_ParseStringToken(&cursor, &word);
            // For a head or torso, "none" leaves the name as it was, which is empty unless an
            // earlier key set it. A legs model is taken as written.
            if (out == legs || Q_stricmp(word, "none") != 0)
                Q_strncpyz(out, word, MAX_QPATH);
            continue;
        }
        if (!Q_stricmp(token, "playerTeam")) {
            G_ParseStringToken(&cursor, &word);
            team = G_TeamNumberByName(word);
            continue;
        }
        for (size_t k = 0; k < std::size(soundKeys); k++) {
            if (Q_stricmp(token, soundKeys[k].key) != 0)
                continue;
            // Read before the flags are looked at, so a refused folder name is not left behind as
            // the next token.
            G_ParseStringToken(&cursor, &word);
            if (!(unsigned(spawner->svFlags) & soundKeys[k].noFlag)) {
                Q_strncpyz(folders[k], word, sizeof folders[k]);
                if (char *slash = strchr(folders[k], '/'))
                    *slash = '\0';
                info.*soundKeys[k].field = folders[k];
            }
            // Ends only the search through the sound keys; the block goes on with its next token.
            // A key that matches nothing here is passed over without a message.
            break;
        }
    }
    // a block that names no body has nothing to register, and is not forced onto the defaults
    if (legs[0])
        CG_RegisterClientModels(&info, head, torso, legs);
    // Voices and team media are registered even without a legs model. The team is 0 when the block
    // names none or an unknown one.
    CG_LoadVoiceSounds(&info);
    CG_RegisterTeamMedia(team);
}
