// The callback dispatchers: one table per kind, indexed by the number stored in the entity.
// The numbers are part of the save format, so a row never changes its function.
#include "game/g_callbacks.h"
#include "game/g_local.h"

#include <iterator>

// Turns the small callback numbers held in entities into function calls. Each dispatcher reads its
// own field, returns quietly on 0, and otherwise has Lookup check the number against that kind's
// table before calling the function with the arguments it was given. G_CallbackFunction reads the
// same tables without calling anything, and answers null where Lookup would raise an error. The
// tables are constant, so the only state is the number in the entity, which callbacks may change
// while they run.
static void (*const thinkTable[115])(gentity *) = {
    /*   0 */ nullptr,
    /*   1 */ fx_spark_think,
    /*   2 */ spark_link,
    /*   3 */ fx_elecfire_think,
    /*   4 */ fx_drip_think,
    /*   5 */ fx_steam_think,
    /*   6 */ steam_link,
    /*   7 */ fx_bolt_think,
    /*   8 */ bolt_link,
    /*   9 */ fx_plasma_think,
    /*  10 */ plasma_link,
    /*  11 */ fx_smoke_think,
    /*  12 */ fx_velquor_teleporter_think,
    /*  13 */ fx_energy_stream_think,
    /*  14 */ nullptr,
    /*  15 */ fx_psycho_jism_think,
    /*  16 */ fx_psycho_jism_burst_think,
    /*  17 */ G_BreakableBreak,
    /*  18 */ G_ExplodeInPlace,
    /*  19 */ G_ItemIdleThink,
    /*  20 */ G_ReleaseEntity,
    /*  21 */ FinishSpawningItem,
    /*  22 */ G_PortalFindCameraThink,
    /*  23 */ G_RunObjectPhysics,
    /*  24 */ G_MoverReturnThink,
    /*  25 */ G_MoverStartThink,
    /*  26 */ G_MoverTeamSyncThink,
    /*  27 */ G_TrainStartThink,
    /*  28 */ G_TrainSetupThink,
    /*  29 */ G_SpawnDoorTriggerThink,
    /*  30 */ RefTag_Register,
    /*  31 */ G_DelayThink,
    /*  32 */ G_LaserThink,
    /*  33 */ G_LaserStart,
    /*  34 */ G_LinkLocations,
    /*  35 */ G_ScriptRunnerRun,
    /*  36 */ G_TriggerRearmThink,
    /*  37 */ G_TriggerFire,
    /*  38 */ G_TriggerAlwaysThink,
    /*  39 */ G_AimPushThink,
    /*  40 */ G_TimerThink,
    /*  41 */ NPC_RemoveWhenUnseen,
    /*  42 */ NPC_HaltThink,
    /*  43 */ NPC_ThinkFrame,
    /*  44 */ NPC_SpawnFromSpawner,
    /*  45 */ NPC_StartThink,
    /*  46 */ Q3_MoverReached,
    /*  47 */ Q3_MoverRotateDone,
    /*  48 */ Q3_RemoveSelfThink,
    /*  49 */ Q3_OwnerDelayThink,
    /*  50 */ Q3_OwnerDelayFreeThink,
    /*  51 */ fx_cooking_steam_think,
    /*  52 */ fx_laser_think,
    /*  53 */ fx_transporter_stream_think,
    /*  54 */ G_UsableRearmThink,
    /*  55 */ G_DLightFollowThink,
    /*  56 */ smoke_link,
    /*  57 */ stream_link,
    /*  58 */ fx_electrical_explosion_think,
    /*  59 */ fx_surface_explosion_think,
    /*  60 */ transporter_stream_link,
    /*  61 */ laser_link,
    /*  62 */ explosion_trail_link,
    /*  63 */ blow_chunks_link,
    /*  64 */ ombrix_energy_beam_link,
    /*  65 */ fx_ombrix_energy_beam_think,
    /*  66 */ shimmery_thing_link,
    /*  67 */ fx_shimmery_thing_think,
    /*  68 */ G_HealthStationThink,
    /*  69 */ G_AmmoStationThink,
    /*  70 */ fx_ombrix_bolt_think,
    /*  71 */ ombrix_bolt_link,
    /*  72 */ G_MineThink,
    /*  73 */ G_MineExplodeThink,
    /*  74 */ G_CreatureAttackThink,
    /*  75 */ G_CreatureThink,
    /*  76 */ G_CreaturePathThink,
    /*  77 */ G_TeleportFindPortalThink,
    /*  78 */ G_GrenadeExplode,
    /*  79 */ G_ShrapnelExplode,
    /*  80 */ G_HurtRampResetThink,
    /*  81 */ G_TurretThink,
    /*  82 */ G_TurretHeadThink,
    /*  83 */ nullptr,
    /*  84 */ G_LaserHeadThink,
    /*  85 */ G_LaserArmSetupThink,
    /*  86 */ G_VisibleThink,
    /*  87 */ G_RelayFire,
    /*  88 */ G_TriggerSecondTargetThink,
    /*  89 */ fx_forge_bolt_think,
    /*  90 */ forge_bolt_link,
    /*  91 */ fx_teleporter_think,
    /*  92 */ G_VelquorShooterThink,
    /*  93 */ G_VelquorDoorSpawnTrigger,
    /*  94 */ G_VelquorDoorThink,
    /*  95 */ G_FlierChildThink,
    /*  96 */ fx_velquor_mushrooms_think,
    /*  97 */ G_SwitchTriggerThink,
    /*  98 */ G_QuantumSeekerThink,
    /*  99 */ G_DreadnoughtCrawlerThink,
    /* 100 */ Q3_PlaceOwnerThink,
    /* 101 */ Q3_WaitUntilUnblockedThink,
    /* 102 */ G_VelquorDoorLinkThink,
    /* 103 */ G_PortalNextCamera,
    /* 104 */ NPC_ReplyThink,
    /* 105 */ G_BotRocketThink,
    /* 106 */ G_CrystalTriggerThink,
    /* 107 */ fx_dn_beam_glow_think,
    /* 108 */ NPC_SpawnWhenUnseen,
    /* 109 */ G_UsableOnThink,
    /* 110 */ Q3_ResizeWhenClearThink,
    /* 111 */ G_SuperEnergyThink,
    /* 112 */ NPC_ExplodeThink,
    /* 113 */ G_ReplicatorReadyThink,
    /* 114 */ fx_garden_fountain_think,
};

// Numbers count separately in each table: 1 means CG_DLightThink here but fx_spark_think in
// thinkTable, so a number is meaningless without its kind.
static void (*const clthinkTable[6])(gentity *) = {
    /*   0 */ nullptr,
    /*   1 */ CG_DLightThink,
    /*   2 */ CG_SwarmThink,
    /*   3 */ CG_GlowBoltThink,
    /*   4 */ CG_GlowThink,
    /*   5 */ CG_EnemyBeamThink,
};

// Q3_MoverReached stands here as row 3 and in thinkTable as row 46, so it can be run by either
// dispatcher; changing it affects both routes.
static void (*const reachedTable[5])(gentity *) = {
    /*   0 */ nullptr,
    /*   1 */ Reached_BinaryMover,
    /*   2 */ G_TrainReached,
    /*   3 */ Q3_MoverReached,
    /*   4 */ Q3_MoverReachedEnd,
};

// The second argument is the entity in the way, passed on from GEntity_BlockedFunc.
static void (*const blockedTable[3])(gentity *, gentity *) = {
    /*   0 */ nullptr,
    /*   1 */ G_DoorBlocked,
    /*   2 */ Q3_MoverBlocked,
};

// The last row is reserved: 19 is inside the table yet raises the same error as 20, which is
// outside it.
static void (*const touchTable[20])(gentity *, gentity *, const traceResult_t *) = {
    /*   0 */ nullptr,
    /*   1 */ Touch_Item,
    /*   2 */ G_TeleporterTouch,
    /*   3 */ G_DetpackStick,
    /*   4 */ G_DoorTriggerTouch,
    /*   5 */ G_PlatCenterTouch,
    /*   6 */ G_PlatTouch,
    /*   7 */ G_ButtonTouch,
    /*   8 */ G_TriggerTouch,
    /*   9 */ G_PushTouch,
    /*  10 */ G_TeleportTouch,
    /*  11 */ G_HurtTouch,
    /*  12 */ NPC_Touch,
    /*  13 */ G_MineTouch,
    /*  14 */ G_CreatureBounceTouch,
    /*  15 */ G_VelquorDoorTouch,
    /*  16 */ G_ChildExplodeTouch,
    /*  17 */ G_SwitchTriggerTouch,
    /*  18 */ G_CrystalTouch,
    /*  19 */ nullptr,
};

// The constants in g_breakable.cpp point into this table: 4 and 5 for brush and model, 50 and 51
// for the two plug-ins. Callbacks receive the entity itself, then other, then the activator; the
// breakables treat other as the inflictor and the activator as the attacker.
static void (*const useTable[80])(gentity *, gentity *, gentity *) = {
    /*   0 */ nullptr,
    /*   1 */ fx_plasma_use,
    /*   2 */ fx_surface_explosion_use,
    /*   3 */ fx_electrical_explosion_use,
    /*   4 */ G_BreakableUse,
    /*   5 */ G_BreakableModelUse,
    /*   6 */ G_ItemUse,
    /*   7 */ G_ShooterUse,
    /*   8 */ G_CargoBarrelUse,
    /*   9 */ G_UseBinaryMover,
    /*  10 */ G_WallToggle,
    /*  11 */ target_create_formation_use,
    /*  12 */ G_GiveUse,
    /*  13 */ G_DelayUse,
    /*  14 */ target_score_use,
    /*  15 */ target_print_use,
    /*  16 */ G_SpeakerUse,
    /*  17 */ G_LaserUse,
    /*  18 */ G_RelayUse,
    /*  19 */ G_KillUse,
    /*  20 */ G_CounterUse,
    /*  21 */ G_RandomUse,
    /*  22 */ G_ScriptRunnerUse,
    /*  23 */ target_gravity_change_use,
    /*  24 */ target_friction_change_use,
    /*  25 */ G_TeleporterUse,
    /*  26 */ G_TriggerUse,
    /*  27 */ G_TargetPushUse,
    /*  28 */ G_HurtToggle,
    /*  29 */ G_TimerUse,
    /*  30 */ G_EntDistUse,
    /*  31 */ G_UsableUse,
    /*  32 */ target_activate_use,
    /*  33 */ target_deactivate_use,
    /*  34 */ NPC_Use,
    /*  35 */ NPC_SpawnerUse,
    /*  36 */ fx_laser_use,
    /*  37 */ fx_smoke_use,
    /*  38 */ fx_transporter_stream_use,
    /*  39 */ fx_velquor_teleporter_use,
    /*  40 */ fx_spark_use,
    /*  41 */ fx_bolt_use,
    /*  42 */ fx_cooking_steam_use,
    /*  43 */ fx_energy_stream_use,
    /*  44 */ G_DLightUse,
    /*  45 */ fx_explosion_trail_use,
    /*  46 */ fx_blow_chunks_use,
    /*  47 */ fx_ombrix_energy_beam_use,
    /*  48 */ fx_drip_use,
    /*  49 */ fx_shimmery_thing_use,
    /*  50 */ G_HealthStationUse,
    /*  51 */ G_AmmoStationUse,
    /*  52 */ G_SuperEnergyUse,
    /*  53 */ G_UseLevelChange,
    /*  54 */ fx_ombrix_bolt_use,
    /*  55 */ target_change_parm_use,
    /*  56 */ fx_steam_use,
    /*  57 */ crew_beam_in_use,
    /*  58 */ G_TurretToggle,
    /*  59 */ G_LaserArmUse,
    /*  60 */ G_StaticUse,
    /*  61 */ fx_psycho_jism_use,
    /*  62 */ fx_forge_bolt_use,
    /*  63 */ G_ControlSwitchUse,
    /*  64 */ target_play_music_use,
    /*  65 */ fx_teleporter_use,
    /*  66 */ G_VelquorShooterUse,
    /*  67 */ G_VelquorDoorUse,
    /*  68 */ fx_velquor_mushrooms_use,
    /*  69 */ G_PanelUse,
    /*  70 */ G_PortalNextCameraUse,
    /*  71 */ target_autosave_use,
    /*  72 */ fx_dn_beam_glow_use,
    /*  73 */ G_DefenceGridUse,
    /*  74 */ G_ContainerShowUse,
    /*  75 */ G_ReplicatorUse,
    /*  76 */ G_ReplicatorTake,
    /*  77 */ G_UseInterface,
    /*  78 */ fx_garden_fountain_use,
    /*  79 */ G_BobbingToggle,
};

// The empty row 4 holds its place so that 5 to 7 keep their numbers. As the size is written out,
// one row too many does not compile, but a row too few silently leaves a null at the end.
static void (*const painTable[8])(gentity *, gentity *, int) = {
    /*   0 */ nullptr,
    /*   1 */ G_BreakablePain,
    /*   2 */ G_BreakableModelPain,
    /*   3 */ NPC_Pain,
    /*   4 */ nullptr,
    /*   5 */ G_UsablePain,
    /*   6 */ G_CreaturePain,
    /*   7 */ NPC_PainDuck,
};

// Rows 1, 2 and 10 lead to the die functions in g_breakable.cpp. The arguments are the entity,
// inflictor, attacker, damage and means of death, in that order.
static void (*const dieTable[11])(gentity *, gentity *, gentity *, int, int) = {
    /*   0 */ nullptr,
    /*   1 */ G_BreakableDie,
    /*   2 */ G_BreakableModelDie,
    /*   3 */ G_PlayerDie,
    /*   4 */ G_CargoBarrelDie,
    /*   5 */ G_UsableDie,
    /*   6 */ G_MineDie,
    /*   7 */ G_CreatureDie,
    /*   8 */ G_TurretHeadDie,
    /*   9 */ G_BotRocketDie,
    /*  10 */ G_CreatureContainerDie,
};
namespace {

// A number with no function, reserved or out of range, raises the kind's error: a silent
// return would hide an entity whose behaviour was lost.
template <typename F> F *Lookup(F *const *table, int size, int number, const char *dispatcher) {
    // The range is tested before the table is read, so -1 or a number past the end never indexes
    // it; a null row inside the range is caught last. In painTable, 8 fails the range test and 4
    // the null test.
    if (number < 0 || number >= size || !table[number])
        G_RaiseError(ERR_DROP, "%s: case %d not handled!\n", dispatcher, number);
    // Reaching this line with a bad number would read past the table or hand back null to be
    // called at once, so the error above must not return.
    return table[number];
}

} // namespace

// Taking the array by reference lets the compiler work out N from the declaration, so the limit
// follows a table when it grows. Negative numbers are rejected before the cast to an unsigned
// type.
template <typename F, size_t N> const void *TableEntry(F *const (&table)[N], int number) {
    return number >= 0 && size_t(number) < N ? reinterpret_cast<const void *>(table[number]) : nullptr;
}

// Answers which function a number stands for without running it: CB_THINK with 17 gives
// G_BreakableBreak. Number 0, a reserved row, a number out of range and an unknown kind all give
// null, so the caller cannot tell these apart. The pointer has lost its signature and must be cast
// back to the right one before any call.
const void *G_CallbackFunction(int kind, int number) {
    switch (kind) {
    case CB_THINK: return TableEntry(thinkTable, number);
    case CB_CLTHINK: return TableEntry(clthinkTable, number);
    case CB_REACHED: return TableEntry(reachedTable, number);
    case CB_BLOCKED: return TableEntry(blockedTable, number);
    case CB_TOUCH: return TableEntry(touchTable, number);
    case CB_USE: return TableEntry(useTable, number);
    case CB_PAIN: return TableEntry(painTable, number);
    case CB_DIE: return TableEntry(dieTable, number);
    default: return nullptr;
    }
}

// Nothing here touches the entity after the call, because a callback may release it, as rows 17
// and 20 do. The number is not cleared either: a think function that should not stay in place has
// to change thinkFunc itself.
void GEntity_ThinkFunc(gentity *self) {
    const int n = self->thinkFunc;
    if (n == 0)
        return;
    // The name goes only into the error text, where it tells the tables apart, since a bare number
    // such as 19 could belong to several of them.
    Lookup(thinkTable, int(std::size(thinkTable)), n, "GEntity_ThinkFunc")(self);
}

// Reads clThinkFunc, a field apart from thinkFunc, so one entity can hold a think of each kind at
// the same time.
void CEntity_ThinkFunc(gentity *self) {
    const int n = self->clThinkFunc;
    if (n == 0)
        return;
    Lookup(clthinkTable, int(std::size(clthinkTable)), n, "CEntity_ThinkFunc")(self);
}

// Zero means that nothing happens on arrival; any other number must name a filled row from 1 to 4.
void GEntity_ReachedFunc(gentity *self) {
    const int n = self->reachedFunc;
    if (n == 0)
        return;
    Lookup(reachedTable, int(std::size(reachedTable)), n, "GEntity_ReachedFunc")(self);
}

// The blocking entity is handed on unchecked, so the callback has to cope with whatever the caller
// supplies.
void GEntity_BlockedFunc(gentity *self, gentity *other) {
    const int n = self->blockedFunc;
    if (n == 0)
        return;
    Lookup(blockedTable, int(std::size(blockedTable)), n, "GEntity_BlockedFunc")(self, other);
}

// The trace pointer is passed through as received and is not looked at here; a callback that reads
// it depends on the caller having one.
void GEntity_TouchFunc(gentity *self, gentity *other, const traceResult_t *trace) {
    const int n = self->touchFunc;
    if (n == 0)
        return;
    Lookup(touchTable, int(std::size(touchTable)), n, "GEntity_TouchFunc")(self, other, trace);
}

// For a plug-in with useFunc 50 this runs G_HealthStationUse, and for a brush with 4 it runs
// G_BreakableUse. The activator travels beside other, so a chain of uses can still name who began
// it.
void GEntity_UseFunc(gentity *self, gentity *other, gentity *activator) {
    const int n = self->useFunc;
    if (n == 0)
        return;
    Lookup(useTable, int(std::size(useTable)), n, "GEntity_UseFunc")(self, other, activator);
}

// A callback may switch itself off while it runs: G_BreakablePain with a wait of -1 sets painFunc
// to 0, and the next call ends at the zero test.
void GEntity_PainFunc(gentity *self, gentity *attacker, int damage) {
    const int n = self->painFunc;
    if (n == 0)
        return;
    Lookup(painTable, int(std::size(painTable)), n, "GEntity_PainFunc")(self, attacker, damage);
}

// G_BreakableModelDie clears dieFunc before firing targets or dealing its blast, so a second death
// arriving through here in the meantime stops at the zero test. G_BreakableDie leaves its number
// in place and clears takedamage instead.
void GEntity_DieFunc(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    const int n = self->dieFunc;
    if (n == 0)
        return;
    Lookup(dieTable, int(std::size(dieTable)), n, "GEntity_DieFunc")(self, inflictor, attacker,
                                                                                           damage, meansOfDeath);
}
