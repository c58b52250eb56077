// The item, info-string, objective and tactical data files of "ext_data". Faults in them are
// warnings that name the file and line, and the reading goes on; only the spawn code's lookup of
// an unknown info-string name stops the level.
#include "game/g_cmds.h"
#include "game/g_data.h"
#include "game/g_local.h"
#include "shared/q_string.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// These tables keep what the data files say, and the rest of the code fills them at level start
// and looks them up by index. Each reader first resets its table, then loads its file, walks
// through the tokens, stores pooled strings and frees the file buffer. Items and info strings come
// as blocks of keys, run through a table of handlers that write to the row chosen last. Objectives
// and tactical notes are plain pairs, where the position in the file decides the index. The
// strings live in the level's memory, so no pointer from here may be kept into the next level.
infoStringEntry_t infoStrings[NUM_INFO_STRINGS];
const char *objectiveTexts[NUM_OBJECTIVE_TEXTS];
const char *extraObjectiveTexts[NUM_EXTRA_OBJECTIVE_TEXTS];
const char *tacticalTexts[NUM_TACTICAL_TEXTS];
// The tactical file gives no flags. Its reader only sets them all to zero.
int tacticalFlags[NUM_TACTICAL_TEXTS];

namespace {

// The position of a name is the row it selects in itemList, so the order has to follow the item
// numbers. A list that is too short still compiles and leaves null names at the end, which
// NameIndex would pass on to the comparison.
const char *const itemNames[ITM_NUM_ITEMS] = {
    "ITM_NONE", "ITM_OMBRIX_ASSIMILATOR_PICKUP", "ITM_OMBRIX_DRILL_PICKUP", "ITM_OMBRIX_TASER_PICKUP",
    "ITM_OMBRIX_WEAPON_PICKUP", "ITM_COMPRESSION_RIFLE_PICKUP", "ITM_DREADNOUGHT_PICKUP", "ITM_GRENADE_LAUNCHER_PICKUP",
    "ITM_ZELK_PICKUP", "ITM_ZELTOR_PICKUP", "ITM_QUANTUM_BURST_PICKUP", "ITM_KRALVAN_RIFLE_PICKUP",
    "ITM_VELQUOR_PICKUP", "ITM_QUAXIL_DISRUPTOR_PICKUP", "ITM_VIZULOR_PICKUP", "ITM_VOSKITE_PICKUP",
    "ITM_BOT_WELDER_PICKUP", "ITM_SKULVANE_PICKUP", "ITM_BOT_ROCKET_PICKUP", "ITM_FORGE_PROJ_PICKUP",
    "ITM_FORGE_PSYCH_PICKUP", "ITM_PARASITE_PICKUP", "ITM_MELEE", "ITM_VELQUOR_ATTACK",
    "ITM_DN_TURRET_PICKUP", "ITM_HELMORAN_HELMET", "ITM_AMMO_CRYSTAL_OMBRIX", "ITM_AMMO_CRYSTAL_DN",
    "ITM_AMMO_CRYSTAL_FORGE", "ITM_AMMO_CRYSTAL_KRALVAN", "ITM_AMMO_CRYSTAL_VELQUOR", "ITM_BLUE_HYPO",
    "ITM_RED_HYPO", "ITM_HALVERN_HYPO", "ITM_TARKESH_BLADE", "ITM_IMPERIAL_BLADE",
    "ITM_DESPERADO_WEAPON", "ITM_PALADIN_WEAPON", "ITM_ARDANO_GUN_PICKUP",
};

// The position is the info string's number, which G_InfoStringIndex hands to the spawn code. A
// name added in the middle shifts all the numbers after it.
const char *const infoItemNames[NUM_INFO_STRINGS] = {
    "II_NONE", "II_HEALTH_REGEN", "II_ENERGY_REGEN", "II_AMMO_REGEN", "II_PLASMA_FILTER", "II_VOSKITE",
    "II_DIS_NODE", "II_ZELK", "II_SEDATIVE", "II_TRUTH_SERUM", "II_CONTROL_SWITCH", "II_POWER_CRYSTAL",
    "II_HELMORAN_HELMET", "II_ELEVATOR_SWITCH", "II_VERTRAIL_PANEL", "II_LIFT_PANEL", "II_CONTROL_PANEL", "II_OMBRIX1",
    "II_OMBRIX2", "II_LUMIDROME", "II_HVN1", "II_HVN2", "II_HVN3", "II_HVN4",
    "II_HVN5", "II_VELQUOR1", "II_VELQUOR2", "II_VELQUOR3", "II_HVN6", "II_HVN7",
    "II_HVN8", "II_KRAL1", "II_KRAL2", "II_KRAL3", "II_KRAL3B", "II_KRAL4",
    "II_KRAL5", "II_KRALBOSS", "II_HVN9", "II_OMBRIX3", "II_OMBRIX4", "II_OMBRIX5",
    "II_OMBRIX6", "II_HVN13", "II_HVN14", "II_HVN15", "II_DN1", "II_DN2",
    "II_DN3", "II_DN4", "II_DN5", "II_TRAIN", "II_DN6", "II_DN8",
    "II_HVN16", "II_HVN17", "II_FORGE1", "II_FORGE2", "II_FORGE3", "II_FORGE4",
    "II_FORGE5", "II_FORGEBOSS", "II_HVN20", "II_TUTORIAL", "II_NOVEL", "II_DECK_01",
    "II_DECK_02", "II_DECK_04", "II_DECK_05", "II_DECK_08", "II_DECK_09", "II_DECK_10",
    "II_DECK_11", "II_ZELTOR_CONTROL", "II_PHOTON_TORP_CONTROL", "II_DECK_15", "II_QTRS_VENTREL", "II_QTRS_OSKARU",
    "II_QTRS_PELLUM", "II_QTRS_QUINDRA", "II_QTRS_DALLOW", "II_QTRS_BEX", "II_QTRS_GORRUM", "II_QTRS_VESSIK_MALE",
    "II_QTRS_VESSIK_FEMALE", "II_QTRS_TSORIN", "II_QTRS_DUNSTREL", "II_QTRS_LORREK", "II_QTRS_QUIBB", "II_QTRS_KASSOR",
    "II_PANEL_AUTODESTRUCT", "II_PANEL_SECURITY", "II_PANEL_TRANSPORTER", "II_PANEL_REDALERT", "II_PANEL_SHUTTLELAUNCH", "II_PANEL_LUMIDROME",
    "II_PANEL_LIBRARY", "II_PANEL_ASTROMETRICS", "II_PERSONALLOG_HARLUND", "II_PERSONALLOG_VESSIK", "II_PERSONALLOG_TSORIN", "II_PERSONALLOG_DUNSTREL",
    "II_PERSONALLOG_LORREK", "II_PERSONALLOG_QUIBB", "II_PERSONALLOG_KASSOR", "II_PERSONALLOG_CAPTAIN", "II_PERSONALLOG_OSKARU", "II_PERSONALLOG_PELLUM",
    "II_PERSONALLOG_QUINDRA", "II_PERSONALLOG_DALLOW", "II_PERSONALLOG_BEX", "II_PERSONALLOG_DOCTOR", "II_PERSONALLOG_ULVANA", "II_PERSONALLOG_GORRUM",
    "II_MEDICAL_LOG", "II_OBJECTIVE_LOG", "II_DECK_03", "II_VERTRAIL", "II_MESSHALL", "II_OSKARU_OFFICE",
    "II_AUXILIARY_CARGO_BAY", "II_DRAVEX_BRIEFING", "II_DRAVEX_ARMORY", "II_DRAVEX_TRANSPORTER", "II_DRAVEX_LOCKERROOM", "II_DRAVEX_LOUNGE",
    "II_BRIG", "II_SICKBAY", "II_MAIN_CARGOBAY", "II_ASTROMETRICS", "II_TUNICK_TUBE_ACCESS", "II_MAINENGINEERING",
    "II_SHUTTLEBAY", "II_VENTRAL_MAINTENANCE", "II_PANEL_TACTICAL", "II_PANEL_OPS", "II_PANEL_ENGINEERING", "II_PANEL_NAVIGATION",
    "II_TAVL_SHIPMAINTENANCE", "II_TAVL_REDALERT_DRILLS", "II_TAVL_SENSORUSE", "II_TAVL_DEPARTMENTSTATUS", "II_TAVL_ARDANOEPISODES", "II_TAVL_RECIPES",
    "II_TAVL_SOCIAL_EVENTS", "II_PANEL_SHOOTING_RANGE", "II_PANEL_WEAPONLIBRARY", "II_PANEL_DISEASELIBRARY", "II_PANEL_CARGO_LOG", "II_PANEL_ENGINEERING_DATABASE",
    "II_PERSONALLOG_KALBRECHT", "II_DRAVEXGAME", "II_HELMORAN_TAVL", "II_SHUTTLEBAY_DOOR", "II_ATMOSPHERIC_CONTAINMENT", "II_HARVESTER_LEG",
    "II_KV_POSTER", "II_ACTION_FIGURE", "II_COLLECTORS_PLATE", "II_VELQUOR_FIREFLIES", "II_ARC_WELDER", "II_GRENADE_LAUNCHER",
    "II_OMBRIX_SLAYER_GAME", "II_OSTREL_PLAQUE", "II_WARPCORE", "II_SHUTTLECRAFT", "II_DOOR", "II_PLANT",
    "II_MEDICAL_EQUIPMENT", "II_BARREL", "II_UNIFORM", "II_HELMET", "II_CARGO_CONTAINER", "II_TOOLBOX",
    "II_SKULVANE_BUST", "II_DECK_MAP", "II_SWORD", "II_PHONOGRAPH", "II_TAVL", "II_BOOK",
    "II_MICROSCOPE", "II_TEASET", "II_ART", "II_VESSIK_PICTURE", "II_MAINTENANCE_CONTROL_PANEL", "II_SECURITY_ACCESS_CONTROL_PANEL",
    "II_COMPUTER_CORE_CONTROL_PANEL", "II_BOWL", "II_KITCHENWARE", "II_TABLE", "II_FORCEFIELD", "II_COMPUTER",
    "II_MOLTZ", "II_LANDINGGEAR", "II_ROASTBEEF", "II_PORKCHOPS", "II_RUMPROAST", "II_STEAK",
    "II_WINE", "II_BRANDY", "II_LATOUR", "II_BERGUNDY", "II_COFFEE", "II_JUICE",
    "II_TEA", "II_POMRELCOFFEE", "II_PASTA", "II_RUVASH", "II_MOSKELL", "II_CRISPS",
    "II_STEAK_SALAD", "II_STEW_VEGG", "II_SOUP_BISCUITS", "II_SOUP_FRITTERS", "II_PHOTO", "II_CHESS_SET",
    "II_RUGBY_TROPHY", "II_EVIL_STRONGHOLD", "II_LABYRINTH",
};

// In the order of the item types from IT_BAD to IT_HOLDABLE. ItemType searches IT_HOLDABLE + 1
// entries, so the list must have exactly that many.
const char *const itemTypeNames[] = { "IT_BAD", "IT_WEAPON", "IT_AMMO", "IT_ARMOR", "IT_HEALTH", "IT_HOLDABLE" };

// Points into the name array of the reader now running, so it means something only during that
// reader's parse.
const char *currentFile = "";   // for the location line of warnings
int currentItem;                // rows chosen by "itemname" and "infoitem" stay chosen across blocks
int currentInfo;

// The quoted warning as it stands, then where in which file it was met.
void DataWarning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void DataWarning(const char *fmt, ...) {
    // The buffer leaves 256 characters beyond the string limit for the warning's own words around
    // a long token, and the formatting cuts off what still doesn't fit.
    char text[MAX_STRING_CHARS + 256];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign that came from a data file isn't read
    // as a format.
    G_PrintToConsole("%s", text);
    G_PrintToConsole("  (%s, line %d)\n", currentFile, COM_GetCurrentParseLine());
}

// The comparison ignores case and the first match wins. A name that isn't in the list gives -1.
int NameIndex(const char *const *names, int count, const char *name) {
    for (int i = 0; i < count; i++)
        if (Q_stricmp(names[i], name) == 0)
            return i;
    return -1;
}

// A number missing from its key's line: warn, and lose the rest of the line.
bool ReadInt(const char **text, int *out) {
    // The qfalse keeps the read on the key's own line, so a missing value can't swallow the next
    // key. On failure out stays as it was. A word that isn't a number reads as 0, as atoi does.
    const char *token = Com_ReadToken(text, qfalse);
    if (!token[0]) {
        DataWarning("unexpected EOF\n");
        // At the end of the data the cursor is null, and there is no line left to skip.
        if (*text)
            Com_SkipLine(text);
        return false;
    }
    *out = atoi(token);
    return true;
}

// A text value; a missing one reads as empty. Too long is a warning, and the text is kept whole.
char *ReadText(const char **text, int limit, const char *warning) {
    const char *value = Com_ReadToken(text, qfalse);
    // The limit counts the terminating zero: with 32, a text of 31 characters passes and one of 32
    // brings the warning.
    if (int(strlen(value)) >= limit)
        DataWarning("%s '%s'\n", warning, value);
    return G_PoolString(value);
}

// The row is looked up at each use, since ItemName can change it in the middle of a block. The
// index stays in range because ItemName turns an unknown name into row 0.
itemEntry_t &Item() { return itemList[currentItem]; }

// The numbers are read as whole ones, so 16.5 becomes 16. If one is missing, it and those after it
// keep their earlier values, such as the default box from ItemName.
void ReadVector(const char **text, float *v) {
    for (int i = 0; i < 3; i++) {
        int value;
        if (!ReadInt(text, &value))
            return;
        v[i] = float(value);
    }
}

void ItemName(const char **text) {
    const char *name = Com_ReadToken(text, qfalse);
    currentItem = NameIndex(itemNames, ITM_NUM_ITEMS, name);
    // An unknown name selects row 0, so the keys that follow are read there and don't overwrite
    // the item named before.
    if (currentItem < 0) {
        DataWarning("WARNING: bad itemname in external item data '%s'\n", name);
        currentItem = 0;
    }
    itemEntry_t &row = Item();
    // These defaults are written when the item is named, so "itemname" has to come before the keys
    // that replace them, "min", "max" and "pickupsound". Naming an item again brings the defaults
    // back.
    row.pickupSound = G_PoolString("sound/weapons/w_pkup.wav");
    VectorSet(row.mins, -16, -16, -2);
    VectorSet(row.maxs, 16, 16, 16);
    row.unused[0] = row.unused[1] = nullptr;
}

void ItemCount(const char **text) {
    int value;
    if (!ReadInt(text, &value))
        return;
    // 0 and 1000 are both accepted. A count outside that range is dropped and the row keeps the
    // quantity it had.
    if (value < 0 || value > 1000) {
        DataWarning("WARNING: bad Count in external item data '%d'\n", value);
        return;
    }
    Item().quantity = value;
}

void ItemPickupSound(const char **text) {
    char *value = ReadText(text, 32, "WARNING: Pickup Sound too long in external ITEMS.DAT");
    // An empty value keeps the default sound that ItemName put there.
    if (value[0])
        Item().pickupSound = value;
}

void ItemTag(const char **text) {
    const char *name = Com_ReadToken(text, qfalse);
    // Weapon names are tried first, and their place in the weapon table becomes the tag. Three
    // other names share tag 2, and an unknown name gets 3 with a warning.
    const int weapon = NameIndex(weaponTagNames, WP_NUM_WEAPONS, name);
    if (weapon >= 0) {
        Item().itemTag = weapon;
    } else if (!Q_stricmp(name, "VOSKITE") || !Q_stricmp(name, "HELMORAN_HELMET") || !Q_stricmp(name, "AMMO_ALIEN")) {
        Item().itemTag = 2;
    } else {
        DataWarning("WARNING: bad tagname in external item data '%s'\n", name);
        Item().itemTag = 3;
    }
}

void ItemType(const char **text) {
    const char *name = Com_ReadToken(text, qfalse);
    // The place in the list is the type number itself. An unknown name makes the item IT_BAD, and
    // the reading goes on.
    const int type = NameIndex(itemTypeNames, IT_HOLDABLE + 1, name);
    if (type < 0)
        DataWarning("WARNING: bad itemname in external item data '%s'\n", name);
    Item().itemType = type < 0 ? IT_BAD : type;
}

// A handler gets the cursor just behind its key and has to read its own value from it. What it
// leaves unread is taken as the next key. The row with a null key ends a table.
struct dataKey_t {
    const char *key;
    void (*parse)(const char **text);
};

// The keys of items.dat in table order.
const dataKey_t itemKeys[] = {
    { "itemname", ItemName },
    { "classname", [](const char **t) {
          Item().classname = ReadText(t, 32, "WARNING: weaponclass too long in external ITEMS.DAT"); } },
    { "count", ItemCount },
    { "icon", [](const char **t) { Item().icon = ReadText(t, 32, "WARNING: icon too long in external ITEMS.DAT"); } },
    { "min", [](const char **t) { ReadVector(t, Item().mins); } },
    { "max", [](const char **t) { ReadVector(t, Item().maxs); } },
    { "pickupname", [](const char **t) {
          Item().pickupName = ReadText(t, 32, "WARNING: weaponclass too long in external ITEMS.DAT"); } },
    { "pickupsound", ItemPickupSound },
    { "tag", ItemTag },
    { "type", ItemType },
    { "worldmodel", [](const char **t) {
          Item().worldModel = ReadText(t, 64, "WARNING: world model too long in external ITEMS.DAT"); } },
    { nullptr, nullptr },
};

// Works like ItemName, with row 0 for an unknown name, but sets no defaults: text and colour come
// only from the keys that follow.
void InfoItem(const char **text) {
    const char *name = Com_ReadToken(text, qfalse);
    currentInfo = NameIndex(infoItemNames, NUM_INFO_STRINGS, name);
    if (currentInfo < 0) {
        DataWarning("^3WARNING: bad infoItem name in external infostrings data '%s'\n", name);
        currentInfo = 0;
    }
}

// Only two colour names are known. Any other leaves the entry's colour as it was, which is the
// reset value unless the file has set it before.
void InfoColour(const char **text) {
    const char *name = Com_ReadToken(text, qfalse);
    if (!Q_stricmp(name, "TC_YELLOW"))
        VectorSet(infoStrings[currentInfo].colour, 0.9f, 0.7f, 0);
    else if (!Q_stricmp(name, "TC_RED"))
        VectorSet(infoStrings[currentInfo].colour, 1, 0, 0);
    else
        DataWarning("^3WARNING: bad infoItem color in external infostrings data '%s'\n", name);
}

// ParseBlocks takes the first row whose key matches, ignoring case.
const dataKey_t infoKeys[] = {
    { "infoitem", InfoItem },
    { "infostring", [](const char **t) {
          infoStrings[currentInfo].text =
              ReadText(t, 64, "^3WARNING: infostring text too long in external infostrings.DAT"); } },
    { "textcolor", InfoColour },
    { nullptr, nullptr },
};

// Loads "ext_data/<base>.dat" (or its localized twin); null when it cannot be read.
char *LoadDataFile(const char *base, char name[MAX_QPATH]) {
    G_LocalizedFileName(base, "dat", name);
    void *buffer = nullptr;
    if (gameImports.LoadWholeFile(name, &buffer) < 0 || !buffer)
        return nullptr;
    currentFile = name;
    // Starts the line count for this file, which DataWarning reports, so it has to come before the
    // first token is read.
    COM_BeginParseSession(name);
    return static_cast<char *>(buffer);
}

// Blocks of keys. A block left open at the end of the text is a warning, and the reading stops
// at the end of the data.
void ParseBlocks(const char *text, const dataKey_t *keys, const char *badKeyWarning) {
    while (text) {
        const char *token = Com_ReadToken(&text, qtrue);
        // Tokens outside a block are passed over without a warning until an opening brace comes.
        if (strcmp(token, "{") != 0)
            continue;
        for (;;) {
            const char *key = Com_ReadToken(&text, qtrue);
            // Both conditions are needed: the last key of the data is still worth handling when
            // the cursor has just run out, and an empty key alone isn't the end.
            if (!text && !key[0]) {
                DataWarning("^3WARNING: block without its closing brace at the end of %s\n", currentFile);
                return;
            }
            if (strcmp(key, "}") == 0)
                break;
            const dataKey_t *row = keys;
            // The search stops at a match or at the closing row with the null key, so row->key
            // then tells which it was.
            while (row->key && Q_stricmp(row->key, key) != 0)
                row++;
            if (row->key) {
                row->parse(&text);
            } else {
                DataWarning("%s '%s'\n", badKeyWarning, key);
                // The rest of the line goes with the unknown key. Otherwise its value would be
                // read as a key and bring a second warning.
                if (text)
                    Com_SkipLine(&text);
            }
            // The handler or the skipped line may have used up the data. The cursor is null then
            // and must not be read again.
            if (!text) {
                DataWarning("^3WARNING: block without its closing brace at the end of %s\n", currentFile);
                return;
            }
        }
    }
}

// Pairs of a name (only its place counts) and a text on the name's line; false at the end.
// One pair of objectives.dat or tactical.dat: the name token (which scripts use to name the entry)
// and its text, both pooled.
bool NextPair(const char **text, const char **name, const char **value) {
    if (!*text)
        return false;
    // The name may stand on a later line, but its text must follow on the same line. A pair
    // without a text still counts, with an empty one, so the pairs after it keep their numbers.
    const char *token = Com_ReadToken(text, qtrue);
    // Only an empty token together with a null cursor is the end. An empty name inside the data
    // still takes its place in the count.
    if (!token[0] && !*text)
        return false;
    *name = G_PoolString(token);
    *value = G_PoolString(Com_ReadToken(text, qfalse));
    return true;
}

// Scripts name objectives and tactical notes by the name token of their pair; a name no pair
// gave is none of them.
int NameOfPair(const char *const *names, int count, const char *name) {
    // An empty name never matches, not even a pair whose own name is empty.
    if (!name || !name[0])
        return -1;
    for (int i = 0; i < count; i++)
        if (names[i] && !Q_stricmp(names[i], name))
            return i;
    return -1;
}

// These run parallel to the text tables: a name and its text share one index, so the place
// NameOfPair finds can be used in the text table directly.
const char *objectiveNames[NUM_OBJECTIVE_TEXTS];
const char *extraObjectiveNames[NUM_EXTRA_OBJECTIVE_TEXTS];
const char *tacticalNames[NUM_TACTICAL_TEXTS];

} // namespace

void G_ReadItemsFile() {
    // The rows' texts live in the level's memory, which the level start has just reset: rows of
    // the last level would point into what the new one allocates.
    for (itemEntry_t &row : itemList)
        row = itemEntry_t{};
    char name[MAX_QPATH];
    // When the file can't be read the rows stay empty, because the reset above has already been
    // done.
    char *buffer = LoadDataFile("ext_data/items", name);
    if (!buffer)
        return;
    ParseBlocks(buffer, itemKeys, "bad parameter in external weapon data");
    // The buffer can go now, since the handlers have put the strings they keep into the pool.
    gameImports.FreeWholeFile(buffer);
}

void G_ReadInfoStringsFile() {
    for (infoStringEntry_t &entry : infoStrings)   // their texts live in the level's memory too
        entry = infoStringEntry_t{};
    char name[MAX_QPATH];
    char *buffer = LoadDataFile("ext_data/infostrings", name);
    if (!buffer)
        return;
    ParseBlocks(buffer, infoKeys, "^3WARNING: bad parameter in external weapon data");
    gameImports.FreeWholeFile(buffer);
}

void G_ReadObjectivesFile() {
    // An entry that the file doesn't reach shows as "?", so its text is never null.
    for (const char *&text : objectiveTexts)
        text = "?";
    for (int i = 0; i < MAX_EXTRA_OBJECTIVES; i++)
        extraObjectiveTexts[i] = "?";
    // The names of the last level must go as well: they were pooled in its memory, and a lookup
    // would compare against them.
    for (const char *&pairName : objectiveNames)
        pairName = nullptr;
    for (const char *&pairName : extraObjectiveNames)
        pairName = nullptr;
    char name[MAX_QPATH];
    char *buffer = LoadDataFile("ext_data/objectives", name);
    if (!buffer)
        return;
    const char *cursor = buffer, *pairName, *value;
    for (int j = 0; NextPair(&cursor, &pairName, &value); j++) {
        // The count runs on across both tables. The first NUM_OBJECTIVE_TEXTS pairs are the
        // mission objectives, and the next pair becomes entry 0 of the extra ones.
        if (j < NUM_OBJECTIVE_TEXTS) {
            objectiveTexts[j] = value;
            objectiveNames[j] = pairName;
        } else {
            extraObjectiveTexts[j - NUM_OBJECTIVE_TEXTS] = value;
            extraObjectiveNames[j - NUM_OBJECTIVE_TEXTS] = pairName;
        }
        // The reading stops once the last extra entry has been stored, so the index can't run past
        // the table.
        if (j == NUM_OBJECTIVE_TEXTS + NUM_EXTRA_OBJECTIVE_TEXTS - 1) {
            G_PrintToConsole("^3WARNING: Too many objectives in ext_dat/objectives.dat\n");
            break;
        }
    }
    gameImports.FreeWholeFile(buffer);
}

void G_ReadTacticalFile() {
    // Flags, texts and names are reset together, before the file is opened, so a missing file
    // leaves "?" everywhere and no name to find.
    for (int i = 0; i < NUM_TACTICAL_TEXTS; i++) {
        tacticalFlags[i] = 0;
        tacticalTexts[i] = "?";
        tacticalNames[i] = nullptr;
    }
    char name[MAX_QPATH];
    char *buffer = LoadDataFile("ext_data/tactical", name);
    if (!buffer)
        return;
    const char *cursor = buffer, *pairName, *value;
    for (int j = 0; NextPair(&cursor, &pairName, &value); j++) {
        // Tested before storing, so a file with exactly NUM_TACTICAL_TEXTS pairs brings no
        // warning, and the first pair beyond them ends the reading.
        if (j == NUM_TACTICAL_TEXTS) {
            G_PrintToConsole("^3WARNING: Too many tactical strings in ext_dat/tactical.dat\nShould be %d\n",
                             NUM_TACTICAL_TEXTS);
            break;
        }
        tacticalTexts[j] = value;
        tacticalNames[j] = pairName;
    }
    gameImports.FreeWholeFile(buffer);
}

// The names Init calls.
void G_LoadItemData() { G_ReadItemsFile(); }
void G_LoadInfoStrings() { G_ReadInfoStringsFile(); }
void G_LoadObjectiveData() { G_ReadObjectivesFile(); }
void G_LoadTacticalData() { G_ReadTacticalFile(); }

// The result is the index of the text in objectiveTexts, or -1 for a null, empty or unknown name.
int G_MissionObjectiveByName(const char *name) { return NameOfPair(objectiveNames, NUM_OBJECTIVE_TEXTS, name); }
int G_SpecialObjectiveByName(const char *name) {
    return NameOfPair(extraObjectiveNames, MAX_EXTRA_OBJECTIVES, name);
}
int G_TacticalByName(const char *name) { return NameOfPair(tacticalNames, NUM_TACTICAL_TEXTS, name); }

int G_InfoStringIndex(const char *name) {
    // A null name is looked up as an empty one. The list has no empty entry, so both end in the
    // error below.
    const int index = NameIndex(infoItemNames, NUM_INFO_STRINGS, name ? name : "");
    if (index < 0)
        G_DropError("Bad infostring_enum name '%s'\n", name ? name : "");
    return index;
}

// An index out of range, such as the -1 of a failed lookup, gives null, so callers have to test
// the result.
const char *G_InfoStringText(int index) {
    return index >= 0 && index < NUM_INFO_STRINGS ? infoStrings[index].text : nullptr;
}

// Never null, unlike the text: an index out of range gets a shared black, so a caller can read
// three floats without a test.
const float *G_InfoStringColour(int index) {
    static const vec3_t none = { 0, 0, 0 };
    return index >= 0 && index < NUM_INFO_STRINGS ? infoStrings[index].colour : none;
}
