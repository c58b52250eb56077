// host/launcher/sp_identity.h — the names and numbers the program reports and the files it keeps.
#pragma once

#define SP_VERSION_TEXT      "Tamsel Halvern SP 1.40"
#define SP_PLATFORM_TEXT     "linux-x86_64"
#define SP_BASEGAME          "baseKV"
#define SP_RETAIL_BASEGAME   "BaseKV"          // the retail installation's spelling of the folder
#define SP_HOMEPATH_NAME     "Tamsel Halvern"
#define SP_GAMENAME          "Korvath"
#define SP_PROTOCOL          "26"
#define SP_LEGACY_PROTOCOL   "24"
#define SP_DEFAULT_MAXFPS    "85"
#define SP_PID_FILE          "Tamsel Halvern SP.pid"
#define SP_CONFIG_FILE       "kvspconfig.cfg"
#define SP_AUTOEXEC_FILE     "autoexec.cfg"
#define SP_INTRO_MOVIE       "kvlogo.bik"

enum { SP_PAK_COUNT = 4 };
extern const char *const sp_pakNames[SP_PAK_COUNT];   // "pak0.pk3" .. "pak3.pk3", in checking order

// The network identity the master servers and the message-of-the-day server see.
#define SP_LEGACY_MASTER_GAMENAME "Korvath"      // compared without regard to case: the older forms
#define SP_LEGACY_HEARTBEAT_NAME  "AKV1"         // the game name of the older heartbeat
#define SP_HEARTBEAT_PROTOCOL     "DarkPlaces"   // the current heartbeat's protocol name
#define SP_MASTER_SERVER1         "master.tamsel-halvern.example"
#define SP_MASTER_SERVER2         "master2.tamsel-halvern.example"
#define SP_MOTD_SERVER            "motd.tamsel-halvern.example"
