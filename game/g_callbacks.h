// game/g_callbacks.h — every function an entity callback number or a row of the spawn table can
// name, by the module that owns it. Entities store numbers, never these addresses (saved games).
#pragma once
#include "shared/g_records.h"
#include "cgame/cg_game.h"   // the client-side thinks

// effect entities
void fx_spark_think(gentity *self);
// The link, think and spawn functions all have the type void(gentity *), so the compiler can't
// tell one kind from another when an entry is put in the wrong place. Saved entities hold the
// callback's number, so an existing number has to keep its function: if 12 were handed to another
// function, an entity saved with 12 would run that one after loading.
void spark_link(gentity *self);
void fx_elecfire_think(gentity *self);
void fx_drip_think(gentity *self);
void fx_steam_think(gentity *self);
void steam_link(gentity *self);
void fx_bolt_think(gentity *self);
void bolt_link(gentity *self);
void fx_plasma_think(gentity *self);
void plasma_link(gentity *self);
void fx_smoke_think(gentity *self);
void fx_velquor_teleporter_think(gentity *self);
void fx_energy_stream_think(gentity *self);
void fx_psycho_jism_think(gentity *self);
// The burst is a second think-shaped function beside fx_psycho_jism_think. Which of the two runs
// depends on the number the entity holds, so a change to the effect's timing has to be checked in
// both.
void fx_psycho_jism_burst_think(gentity *self);
void fx_cooking_steam_think(gentity *self);
void fx_laser_think(gentity *self);
void fx_transporter_stream_think(gentity *self);
void smoke_link(gentity *self);
void stream_link(gentity *self);
void fx_electrical_explosion_think(gentity *self);
void fx_surface_explosion_think(gentity *self);
void transporter_stream_link(gentity *self);
void laser_link(gentity *self);
// The explosion trail and the blown chunks have a link step and a use function but no think
// function of their own, while the laser above has all three.
void explosion_trail_link(gentity *self);
void blow_chunks_link(gentity *self);
void ombrix_energy_beam_link(gentity *self);
void fx_ombrix_energy_beam_think(gentity *self);
void shimmery_thing_link(gentity *self);
void fx_shimmery_thing_think(gentity *self);
void fx_ombrix_bolt_think(gentity *self);
void ombrix_bolt_link(gentity *self);
void fx_forge_bolt_think(gentity *self);
void forge_bolt_link(gentity *self);
void fx_teleporter_think(gentity *self);
void fx_velquor_mushrooms_think(gentity *self);
void fx_dn_beam_glow_think(gentity *self);
void fx_garden_fountain_think(gentity *self);
// In a use function the second and third arguments are both plain entity pointers, so exchanging
// them compiles without a word. G_PlaceClient shows where an activator can come from: it calls
// G_FireTargets with the chosen spot as the firing entity and the player as the activator.
void fx_plasma_use(gentity *self, gentity *other, gentity *activator);
void fx_surface_explosion_use(gentity *self, gentity *other, gentity *activator);
void fx_electrical_explosion_use(gentity *self, gentity *other, gentity *activator);
void fx_laser_use(gentity *self, gentity *other, gentity *activator);
void fx_smoke_use(gentity *self, gentity *other, gentity *activator);
void fx_transporter_stream_use(gentity *self, gentity *other, gentity *activator);
void fx_velquor_teleporter_use(gentity *self, gentity *other, gentity *activator);
void fx_spark_use(gentity *self, gentity *other, gentity *activator);
void fx_bolt_use(gentity *self, gentity *other, gentity *activator);
void fx_cooking_steam_use(gentity *self, gentity *other, gentity *activator);
void fx_energy_stream_use(gentity *self, gentity *other, gentity *activator);
void fx_explosion_trail_use(gentity *self, gentity *other, gentity *activator);
void fx_blow_chunks_use(gentity *self, gentity *other, gentity *activator);
void fx_ombrix_energy_beam_use(gentity *self, gentity *other, gentity *activator);
void fx_drip_use(gentity *self, gentity *other, gentity *activator);
void fx_shimmery_thing_use(gentity *self, gentity *other, gentity *activator);
void fx_ombrix_bolt_use(gentity *self, gentity *other, gentity *activator);
void fx_steam_use(gentity *self, gentity *other, gentity *activator);
// The name lacks the fx_ prefix although its spawn function is SP_fx_crew_beam_in, so search for
// "crew_beam_in" to find both halves.
void crew_beam_in_use(gentity *self, gentity *other, gentity *activator);
void fx_psycho_jism_use(gentity *self, gentity *other, gentity *activator);
void fx_forge_bolt_use(gentity *self, gentity *other, gentity *activator);
void fx_teleporter_use(gentity *self, gentity *other, gentity *activator);
void fx_velquor_mushrooms_use(gentity *self, gentity *other, gentity *activator);
void fx_dn_beam_glow_use(gentity *self, gentity *other, gentity *activator);
void fx_garden_fountain_use(gentity *self, gentity *other, gentity *activator);
// A spawn function finds the entity's map fields already filled in: SP_info_player_deathmatch
// tests spawnflags and reads state.origin straight away. It returns nothing, so it can't report to
// its caller that it declined to set the entity up; the only trace is what it leaves on the
// entity.
void SP_fx_spark(gentity *ent);
void SP_fx_steam(gentity *ent);
void SP_fx_bolt(gentity *ent);
void SP_fx_drip(gentity *ent);
void SP_fx_plasma(gentity *ent);
// This is the one effect in the section that has no use function. The other SP_fx_ rows each have
// one of the same stem, so elecfire needs a new function before it can react to being used.
void SP_fx_elecfire(gentity *ent);
void SP_fx_surface_explosion(gentity *ent);
void SP_fx_electrical_explosion(gentity *ent);
void SP_fx_smoke(gentity *ent);
void SP_fx_velquor_teleporter(gentity *ent);
void SP_fx_energy_stream(gentity *ent);
void SP_fx_psycho_jism(gentity *ent);
void SP_fx_cooking_steam(gentity *ent);
void SP_fx_laser(gentity *ent);
void SP_fx_transporter_stream(gentity *ent);
void SP_fx_explosion_trail(gentity *ent);
void SP_fx_blow_chunks(gentity *ent);
void SP_fx_ombrix_energy_beam(gentity *ent);
void SP_fx_shimmery_thing(gentity *ent);
void SP_fx_ombrix_bolt(gentity *ent);
void SP_fx_crew_beam_in(gentity *ent);
void SP_fx_forge_bolt(gentity *ent);
void SP_fx_teleporter(gentity *ent);
void SP_fx_velquor_mushrooms(gentity *ent);
void SP_fx_dn_beam_glow(gentity *ent);
void SP_fx_garden_fountain(gentity *ent);

// breakables and camera entities
void G_BreakableBreak(gentity *self);
void G_BreakableUse(gentity *self, gentity *other, gentity *activator);
// Use, pain and die come in two sets, G_Breakable and G_BreakableModel, with equal signatures.
// Storing one from the wrong set is not caught at compile time, and a change to how breakables
// react usually has to be considered in both.
void G_BreakableModelUse(gentity *self, gentity *other, gentity *activator);
void G_ContainerShowUse(gentity *self, gentity *other, gentity *activator);
// A pain function gets the attacker as its second argument. In a die function that place belongs
// to the inflictor and the attacker comes third, so code moved from one kind to the other must be
// adjusted by hand; both are entity pointers.
void G_BreakablePain(gentity *self, gentity *attacker, int damage);
void G_BreakableModelPain(gentity *self, gentity *attacker, int damage);
// The inflictor is what did the damage and the attacker is who is behind it, for example a rocket
// and its shooter. The last two arguments are both int, so damage and meansOfDeath can be swapped
// without a compile error.
void G_BreakableDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void G_BreakableModelDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void G_CreatureContainerDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void SP_func_breakable(gentity *ent);
void SP_misc_model_breakable(gentity *ent);
// The sections follow the owning module and not the classname, which is why two camera entities
// stand among the breakables.
void SP_misc_camera_focus(gentity *ent);
void SP_misc_camera_track(gentity *ent);

// damage and death
void G_ExplodeInPlace(gentity *self);
// The barrel is split over two sections: its use and die functions are here, its spawn function
// SP_object_cargo_barrel1 is with the miscellaneous map entities.
void G_CargoBarrelUse(gentity *self, gentity *other, gentity *activator);
// FreshPlayer picks the player's die function by writing the literal 3 into dieFunc. Renumbering
// the die functions therefore changes what a dying player runs, with no compile error to point at
// it.
void G_PlayerDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void G_CargoBarrelDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);

// item entities
void G_ItemIdleThink(gentity *self);
// Only the entity is passed in, so whatever an earlier step learned about the item has to be
// stored on the entity before this runs.
void FinishSpawningItem(gentity *self);
// The trace is const: a touch function may read the contact but not alter it for its caller. Its
// type also sets touch apart from use, so although both take three arguments, one can't stand in
// for the other without a cast.
void Touch_Item(gentity *self, gentity *other, const traceResult_t *trace);
void G_ItemUse(gentity *self, gentity *other, gentity *activator);

// entity utilities
void G_ReleaseEntity(gentity *self);
void target_activate_use(gentity *self, gentity *other, gentity *activator);
void target_deactivate_use(gentity *self, gentity *other, gentity *activator);
// This and target_deactivate take the lone entity, as a spawn function does, but carry no SP_
// prefix, so a search for "SP_" passes over them. The three-argument functions with the _use
// suffix are separate callbacks.
void target_activate(gentity *ent);
void target_deactivate(gentity *ent);

// miscellaneous map entities
void G_PortalFindCameraThink(gentity *self);
void G_DLightFollowThink(gentity *self);
void G_PortalNextCamera(gentity *self);
// Three names lie close together: this one, G_TeleportTouch among the triggers and G_TeleporterUse
// among the target entities. The two touch functions have the same type, so picking the wrong one
// still builds.
void G_TeleporterTouch(gentity *self, gentity *other, const traceResult_t *trace);
// There are three shooter spawn functions but one use function, and it is told nothing about the
// kind of shot. What separates a rocket from a grenade has to be read from self.
void G_ShooterUse(gentity *self, gentity *other, gentity *activator);
void G_DLightUse(gentity *self, gentity *other, gentity *activator);
void G_PortalNextCameraUse(gentity *self, gentity *other, gentity *activator);
void SP_light(gentity *ent);
void SP_info_null(gentity *ent);
void SP_info_notnull(gentity *ent);
void SP_misc_teleporter(gentity *ent);
void SP_misc_teleporter_dest(gentity *ent);
void SP_misc_model(gentity *ent);
void SP_misc_portal_surface(gentity *ent);
void SP_misc_portal_camera(gentity *ent);
void SP_misc_dlight(gentity *ent);
void SP_shooter_rocket(gentity *ent);
void SP_shooter_grenade(gentity *ent);
void SP_shooter_plasma(gentity *ent);
void SP_object_cargo_barrel1(gentity *ent);

// physics objects
void G_RunObjectPhysics(gentity *self);

// the mover machinery
void G_MoverReturnThink(gentity *self);
void G_MoverStartThink(gentity *self);
void G_MoverTeamSyncThink(gentity *self);
// A function for a mover that has arrived takes only the mover, just like a think function. The
// type gives no hint which kind of number it belongs to; G_TrainReached and Q3_MoverReached are
// alike in this.
void Reached_BinaryMover(gentity *self);
// Blocked functions have a shape of their own, the mover and the entity in its way. Only this one
// and Q3_MoverBlocked share it, so they can be mistaken for each other but not for a use or touch
// function.
void G_DoorBlocked(gentity *self, gentity *other);
void G_UseBinaryMover(gentity *self, gentity *other, gentity *activator);

// trains, continuous movers and walls
void G_TrainStartThink(gentity *self);
void G_TrainSetupThink(gentity *self);
// The Velquor door has its own trigger, link, touch and use functions, apart from those of
// func_door further down. A change meant for doors in general has to be made in both places.
void G_VelquorDoorSpawnTrigger(gentity *self);
void G_VelquorDoorThink(gentity *self);
void G_VelquorDoorLinkThink(gentity *self);
void G_TrainReached(gentity *self);
void G_VelquorDoorTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_WallToggle(gentity *self, gentity *other, gentity *activator);
void G_StaticUse(gentity *self, gentity *other, gentity *activator);
void G_VelquorDoorUse(gentity *self, gentity *other, gentity *activator);
void G_BobbingToggle(gentity *self, gentity *other, gentity *activator);
void SP_func_static(gentity *ent);
void SP_func_rotating(gentity *ent);
void SP_func_bobbing(gentity *ent);
void SP_func_pendulum(gentity *ent);
void SP_func_train(gentity *ent);
void SP_func_wall(gentity *ent);
void SP_func_velquor_door(gentity *ent);
void SP_path_corner(gentity *ent);

// doors, platforms and buttons
void G_SpawnDoorTriggerThink(gentity *self);
void G_DoorTriggerTouch(gentity *self, gentity *other, const traceResult_t *trace);
// A platform has two touch functions of identical type. To follow a contact, look at the number
// the touched entity holds; the word "plat" in a classname does not tell which of the two will
// run.
void G_PlatCenterTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_PlatTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_ButtonTouch(gentity *self, gentity *other, const traceResult_t *trace);
void SP_func_plat(gentity *ent);
void SP_func_button(gentity *ent);
void SP_func_door(gentity *ent);

// reference tags
void RefTag_Register(gentity *self);
void SP_ref_tag(gentity *ent);

// target entities
void G_DelayThink(gentity *self);
void G_LaserThink(gentity *self);
void G_LaserStart(gentity *self);
void G_LinkLocations(gentity *self);
void G_ScriptRunnerRun(gentity *self);
void G_RelayFire(gentity *self);
void G_GiveUse(gentity *self, gentity *other, gentity *activator);
// The activator is an argument here, but G_DelayThink gets nothing except self. If the delayed
// step needs to know who set it off, that has to be stored on the entity during this call.
void G_DelayUse(gentity *self, gentity *other, gentity *activator);
void target_score_use(gentity *self, gentity *other, gentity *activator);
void target_print_use(gentity *self, gentity *other, gentity *activator);
void G_SpeakerUse(gentity *self, gentity *other, gentity *activator);
// Three laser families have use functions of the same type: this one, fx_laser_use for the effect
// and G_LaserArmUse for the arm. Check the prefix before wiring one up.
void G_LaserUse(gentity *self, gentity *other, gentity *activator);
void G_RelayUse(gentity *self, gentity *other, gentity *activator);
void G_KillUse(gentity *self, gentity *other, gentity *activator);
void G_CounterUse(gentity *self, gentity *other, gentity *activator);
void G_RandomUse(gentity *self, gentity *other, gentity *activator);
void G_ScriptRunnerUse(gentity *self, gentity *other, gentity *activator);
// FreshPlayer writes gravity, and friction 6, into the player state on a fresh placement. A value
// put there earlier by this function or the friction one below would not outlast that.
void target_gravity_change_use(gentity *self, gentity *other, gentity *activator);
void target_friction_change_use(gentity *self, gentity *other, gentity *activator);
void G_TeleporterUse(gentity *self, gentity *other, gentity *activator);
void G_UseLevelChange(gentity *self, gentity *other, gentity *activator);
void target_change_parm_use(gentity *self, gentity *other, gentity *activator);
void target_play_music_use(gentity *self, gentity *other, gentity *activator);
void target_autosave_use(gentity *self, gentity *other, gentity *activator);
void G_UseInterface(gentity *self, gentity *other, gentity *activator);
void SP_target_give(gentity *ent);
void SP_target_delay(gentity *ent);
void SP_target_speaker(gentity *ent);
void SP_target_print(gentity *ent);
void SP_target_laser(gentity *ent);
void SP_target_score(gentity *ent);
void SP_target_teleporter(gentity *ent);
void SP_target_relay(gentity *ent);
void SP_target_kill(gentity *ent);
void SP_target_position(gentity *ent);
void SP_target_location(gentity *ent);
void SP_target_random(gentity *ent);
void SP_target_counter(gentity *ent);
void SP_target_scriptrunner(gentity *ent);
void SP_target_gravity_change(gentity *ent);
void SP_target_friction_change(gentity *ent);
void SP_target_level_change(gentity *ent);
void SP_target_change_parm(gentity *ent);
void SP_target_play_music(gentity *ent);
void SP_target_autosave(gentity *ent);
void SP_target_interface(gentity *ent);

// triggers
void G_TriggerRearmThink(gentity *self);
// With only self as argument, the entity that set the trigger off is not passed along.
// G_TriggerTouch and G_TriggerUse do receive it, so they are the place to record it.
void G_TriggerFire(gentity *self);
void G_TriggerAlwaysThink(gentity *self);
void G_AimPushThink(gentity *self);
void G_TimerThink(gentity *self);
void G_TeleportFindPortalThink(gentity *self);
void G_HurtRampResetThink(gentity *self);
void G_VisibleThink(gentity *self);
void G_TriggerSecondTargetThink(gentity *self);
void G_TriggerTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_PushTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_TeleportTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_HurtTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_TriggerUse(gentity *self, gentity *other, gentity *activator);
void G_TargetPushUse(gentity *self, gentity *other, gentity *activator);
void G_HurtToggle(gentity *self, gentity *other, gentity *activator);
void G_TimerUse(gentity *self, gentity *other, gentity *activator);
void G_EntDistUse(gentity *self, gentity *other, gentity *activator);
void SP_func_timer(gentity *ent);
void SP_trigger_always(gentity *ent);
void SP_trigger_multiple(gentity *ent);
void SP_trigger_once(gentity *ent);
void SP_trigger_push(gentity *ent);
void SP_trigger_teleport(gentity *ent);
void SP_trigger_hurt(gentity *ent);
void SP_trigger_formation(gentity *ent);
void SP_trigger_bidirectional(gentity *ent);
void SP_trigger_entdist(gentity *ent);
void SP_trigger_location(gentity *ent);
void SP_trigger_visible(gentity *ent);
// It stands with the triggers although its classname starts with target_, as
// SP_target_create_formation stands with the NPCs. Search the whole header before adding a name,
// since C++ accepts a repeated identical declaration silently.
void SP_target_push(gentity *ent);

// NPCs, spawners and waypoints
void NPC_RemoveWhenUnseen(gentity *self);
void NPC_HaltThink(gentity *self);
void NPC_ThinkFrame(gentity *self);
void NPC_SpawnFromSpawner(gentity *self);
void NPC_StartThink(gentity *self);
void NPC_ReplyThink(gentity *self);
void NPC_SpawnWhenUnseen(gentity *self);
void NPC_ExplodeThink(gentity *self);
void NPC_Touch(gentity *self, gentity *other, const traceResult_t *trace);
void target_create_formation_use(gentity *self, gentity *other, gentity *activator);
void NPC_Use(gentity *self, gentity *other, gentity *activator);
void NPC_SpawnerUse(gentity *self, gentity *other, gentity *activator);
void NPC_Pain(gentity *self, gentity *attacker, int damage);
void NPC_PainDuck(gentity *self, gentity *attacker, int damage);
void SP_target_create_formation(gentity *ent);
void SP_target_interest(gentity *ent);
void SP_NPC_spawner(gentity *ent);
// Each kind of NPC has a spawn function of its own. The capitals are not uniform (helmoran, ombrix
// and tarkesh are lower case, Velquor and Imperial are not), and C++ names are case sensitive, so
// copy the spelling from here.
void SP_NPC_helmoran(gentity *ent);
void SP_NPC_helmoran_random(gentity *ent);
void SP_NPC_Pellum(gentity *ent);
void SP_NPC_Bex(gentity *ent);
void SP_NPC_Doctor(gentity *ent);
void SP_NPC_Dallow(gentity *ent);
void SP_NPC_Quindra(gentity *ent);
void SP_NPC_Ventrel(gentity *ent);
void SP_NPC_Ulvana(gentity *ent);
void SP_NPC_Oskaru(gentity *ent);
void SP_NPC_Gorrum(gentity *ent);
void SP_NPC_Tellun(gentity *ent);
void SP_NPC_Harlund(gentity *ent);
// The player shares this name: FreshPlayer gives him the targetname "Vessik" and the NPC_type
// "vessik". A lookup by either text can therefore find the player as well as an NPC.
void SP_NPC_Vessik(gentity *ent);
void SP_NPC_VessikKral(gentity *ent);
void SP_NPC_Quenna(gentity *ent);
void SP_NPC_Dunstrel(gentity *ent);
void SP_NPC_Tsorin(gentity *ent);
void SP_NPC_Quibb(gentity *ent);
void SP_NPC_Kassor(gentity *ent);
void SP_NPC_Parasite(gentity *ent);
void SP_NPC_ombrix(gentity *ent);
void SP_NPC_Velquor(gentity *ent);
void SP_NPC_tarkesh(gentity *ent);
void SP_NPC_Brinor(gentity *ent);
void SP_NPC_Ghedrin(gentity *ent);
void SP_NPC_Ghedrin_Alpha(gentity *ent);
void SP_NPC_Imperial(gentity *ent);
void SP_NPC_Headbot(gentity *ent);
void SP_NPC_scoutbot(gentity *ent);
void SP_NPC_HKbot(gentity *ent);
void SP_NPC_HunterSeeker(gentity *ent);
void SP_NPC_warriorbot(gentity *ent);
void SP_NPC_Harvester(gentity *ent);
void SP_NPC_Reaver(gentity *ent);
void SP_NPC_ReaverGuard(gentity *ent);
void SP_NPC_Avatar(gentity *ent);
void SP_NPC_Species7394(gentity *ent);
void SP_NPC_Gulvarin(gentity *ent);
void SP_NPC_Desperado(gentity *ent);
void SP_NPC_Paladin(gentity *ent);
void SP_NPC_BioHulk(gentity *ent);
void SP_NPC_SkulvaneGuard(gentity *ent);
void SP_NPC_Skulvane(gentity *ent);
void SP_NPC_VorblaxsRobot(gentity *ent);
void SP_NPC_CaptainArdano(gentity *ent);
void SP_NPC_Kelvish(gentity *ent);
void SP_NPC_Sabrette(gentity *ent);
void SP_waypoint(gentity *ent);
void SP_waypoint_small(gentity *ent);
void SP_waypoint_squadpath(gentity *ent);
void SP_waypoint_navgoal(gentity *ent);
// The number in the name is not passed as an argument. The 8, 4, 2 and 1 forms receive just the
// entity, like SP_waypoint_navgoal, so what sets them apart has to come from the function itself.
void SP_waypoint_navgoal_8(gentity *ent);
void SP_waypoint_navgoal_4(gentity *ent);
void SP_waypoint_navgoal_2(gentity *ent);
void SP_waypoint_navgoal_1(gentity *ent);
void SP_point_combat(gentity *ent);

// script-driven movers and delays
void Q3_MoverReached(gentity *self);
void Q3_MoverRotateDone(gentity *self);
void Q3_RemoveSelfThink(gentity *self);
// The owner is not an argument, so it has to be reached through self, and the link must be in
// place before this runs. TeleportInEvent shows such a link: it stores the player in the event
// entity's owner field.
void Q3_OwnerDelayThink(gentity *self);
void Q3_OwnerDelayFreeThink(gentity *self);
void Q3_PlaceOwnerThink(gentity *self);
void Q3_WaitUntilUnblockedThink(gentity *self);
void Q3_ResizeWhenClearThink(gentity *self);
// It differs from Q3_MoverReached by its ending alone and has the same type. Make sure which one a
// mover's number stands for before changing either.
void Q3_MoverReachedEnd(gentity *self);
void Q3_MoverBlocked(gentity *self, gentity *other);

// usable brushes, the laser arm and the species shooter
void G_UsableRearmThink(gentity *self);
void G_LaserHeadThink(gentity *self);
void G_LaserArmSetupThink(gentity *self);
void G_VelquorShooterThink(gentity *self);
void G_UsableOnThink(gentity *self);
void G_UsableUse(gentity *self, gentity *other, gentity *activator);
void G_LaserArmUse(gentity *self, gentity *other, gentity *activator);
void G_VelquorShooterUse(gentity *self, gentity *other, gentity *activator);
void G_UsablePain(gentity *self, gentity *attacker, int damage);
void G_UsableDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void SP_func_usable(gentity *ent);
void SP_misc_laser_arm(gentity *ent);
void SP_misc_velquor_shooter(gentity *ent);

// supply stations and the replicator
void G_HealthStationThink(gentity *self);
void G_AmmoStationThink(gentity *self);
void G_SwitchTriggerThink(gentity *self);
void G_CrystalTriggerThink(gentity *self);
void G_SuperEnergyThink(gentity *self);
void G_ReplicatorReadyThink(gentity *self);
void G_SwitchTriggerTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_CrystalTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_HealthStationUse(gentity *self, gentity *other, gentity *activator);
// Ammo stations have many spawn functions, one per style of model, but a single use function.
// Differences between the stations have to be carried by the entity.
void G_AmmoStationUse(gentity *self, gentity *other, gentity *activator);
void G_SuperEnergyUse(gentity *self, gentity *other, gentity *activator);
void G_ControlSwitchUse(gentity *self, gentity *other, gentity *activator);
void G_PanelUse(gentity *self, gentity *other, gentity *activator);
void G_DefenceGridUse(gentity *self, gentity *other, gentity *activator);
void G_ReplicatorUse(gentity *self, gentity *other, gentity *activator);
// It has the use shape without "Use" in its name. Together with G_ReplicatorUse that makes two
// functions that can answer a use of the replicator, and the stored number decides between them.
void G_ReplicatorTake(gentity *self, gentity *other, gentity *activator);
void SP_misc_model_ombrix_ammo(gentity *ent);
void SP_misc_model_ombrix_health(gentity *ent);
void SP_misc_model_ombrix_disnode(gentity *ent);
void SP_misc_model_velquor_ammo(gentity *ent);
void SP_misc_model_velquor_health(gentity *ent);
void SP_misc_model_velquor_ammo_floor(gentity *ent);
void SP_misc_model_velquor_health_floor(gentity *ent);
void SP_misc_model_forge_ammo(gentity *ent);
void SP_misc_model_forge_health(gentity *ent);
void SP_misc_model_forge_panel(gentity *ent);
void SP_misc_model_forge_defence_grid(gentity *ent);
void SP_misc_model_forge_reaver_container(gentity *ent);
void SP_misc_model_forge_mega_ammo(gentity *ent);
void SP_misc_model_dreadnought_ammo(gentity *ent);
void SP_misc_model_dreadnought_health(gentity *ent);
void SP_misc_model_ardano_ammo(gentity *ent);
void SP_misc_model_ardano_health(gentity *ent);
void SP_misc_model_velquor_control_switch(gentity *ent);
void SP_misc_model_plasma_filter(gentity *ent);
void SP_misc_model_velquor_crystal_station(gentity *ent);
void SP_misc_model_ombrix_crystal_station(gentity *ent);
void SP_misc_model_dn_crystal_station(gentity *ent);
void SP_misc_model_kral_crystal_station(gentity *ent);
void SP_misc_model_kralvan_ammo(gentity *ent);
void SP_misc_model_kralvan_health(gentity *ent);
void SP_misc_replicator_item(gentity *ent);

// ambient creatures
void G_MineThink(gentity *self);
void G_MineExplodeThink(gentity *self);
void G_CreatureAttackThink(gentity *self);
void G_CreatureThink(gentity *self);
void G_CreaturePathThink(gentity *self);
void G_FlierChildThink(gentity *self);
void G_MineTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_CreatureBounceTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_ChildExplodeTouch(gentity *self, gentity *other, const traceResult_t *trace);
void G_CreaturePain(gentity *self, gentity *attacker, int damage);
void G_MineDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void G_CreatureDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void SP_ambient_quelian_mine(gentity *ent);
void SP_ambient_quelian_fixits(gentity *ent);
void SP_ambient_quelian_fliers(gentity *ent);

// projectile weapons
void G_GrenadeExplode(gentity *self);
void G_ShrapnelExplode(gentity *self);
void G_QuantumSeekerThink(gentity *self);
void G_DreadnoughtCrawlerThink(gentity *self);
void G_BotRocketThink(gentity *self);
// Among the projectiles of this section only the bot rocket has a die function, so it is the one
// that can respond to being destroyed and learn from the arguments who did it.
void G_BotRocketDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);

// automatic turrets
void G_TurretThink(gentity *self);
void G_TurretHeadThink(gentity *self);
void G_TurretToggle(gentity *self, gentity *other, gentity *activator);
// Only the head has a die function, so self is the head here, and the rest of the turret has to be
// reached through the entity's fields.
void G_TurretHeadDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
void SP_misc_turret(gentity *ent);

// missiles and the detpack
void G_DetpackStick(gentity *self, gentity *other, const traceResult_t *trace);

// clients and placement
void SP_info_player_start(gentity *ent);
// Both player spots end up as this class: SP_info_player_start adds a spawn flag, renames the
// entity to info_player_deathmatch and calls this function. A later search for the classname
// "info_player_start" won't find a spot that has been through it.
void SP_info_player_deathmatch(gentity *ent);
