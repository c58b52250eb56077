// The client think: one user command for the player or an NPC — command preparation, NPC speed,
// the shared movement, its events, touches and weapon fire, death and respawn — and the
// end-of-frame upkeep with world damage and damage feedback.
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "cgame/cg_game.h"
#include "bg/bg_animation.h"
#include "bg/bg_pmove.h"
#include "bg/bg_trajectory.h"
#include "script/q3_interface.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Runs one command for a body and then its end-of-frame upkeep. G_RunClientThink settles speed and
// forced moves, runs the shared movement, copies the result to the entity, and only then handles
// events, triggers, touches and buttons, because those need the new position. The player state and
// the command are changed in place along the way, so each step sees what earlier ones wrote.
// G_ClientEndFrame applies water, lava and slime damage, turns gathered damage into feedback and
// finally copies health back to the player state, where the next think reads it.
enum { BUTTON_ANY_ATTACK_OR_USE = 0x5 };

// Compares just the first five characters, ignoring case, so any map name starting with that
// prefix matches.
bool IsHoloMap() { return Q_stricmpn(level.mapName, "_holo", 5) == 0; }
int GravityCvar() { return g_gravity ? int(g_gravity->value) : 800; }

void SetTurnModes(gameClient_t *c, int a, int b, int d) {
    c->turnMode[0] = a;
    c->turnMode[1] = b;
    c->turnMode[2] = d;
}

float AngleDelta(float a, float b) {
    // fmodf keeps the sign of its first argument, so d lies between -360 and 360 and a single
    // correction brings it to -180 to 180. For 350 and 10 it is 340, then -20: the short way
    // round.
    float d = fmodf(a - b, 360);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

// Sets the NPC's speed for this command in stages: pick a desired speed, step the current speed
// towards it, then cut the result when the body faces away from where it wants to go. It may also
// rewrite the command's moves and walk button.
void ChooseNpcSpeed(gentity *ent, usercmd *cmd) {
    npcInfo_t *npc = ent->NPC;
    playerState &ps = ent->client->ps;
    const int bs = npc->behaviorState;
    const bool walking = (cmd->buttons & 0x10) != 0;
    // These NPCs get the desired speed at once and skip the ramp, the slowdown near the goal and
    // the facing check.
    if (npc->ignoreAcceleration) {
        npc->desiredSpeed = walking ? (ent->client ? npc->walkSpeed : 0) : NPC_RunSpeedForSkill(ent);
        ps.speed = npc->desiredSpeed;
        return;
    }
    // With this button held ps.speed stays as it was, and so does the ramp's current speed.
    if (cmd->buttons & 0x20)
        return;
    ps.friction = 6;
    const bool vertical = cmd->upmove && (npc->moveType == 3 || (ent->watertype & 0x80));
    const bool travelling = cmd->forwardmove || cmd->rightmove || (cmd->upmove && npc->moveType == 3);
    if (!travelling) {
        npc->desiredSpeed = cmd->upmove && (ent->watertype & 0x80) ? npc->walkSpeed : 0;
    } else if (bs != BS_FORMATION) {
        npc->desiredSpeed = walking ? (ent->client ? npc->walkSpeed : 0) : NPC_RunSpeedForSkill(ent);
        if (npc->currentSpeed > 79 && npc->distToGoal < 128 && ent->client->race != 2 && !(npc->aiFlags & 0x1000) &&
            npc->desiredSpeed > 16) {
            // The factor is 1/128, so speed falls in proportion to the distance left. At 64 units
            // a desired 200 becomes 100; at 8 units it would be 13 and is raised to 16, so the NPC
            // doesn't creep ever slower and fail to arrive.
            npc->desiredSpeed = int(ceilf(npc->distToGoal * float(npc->desiredSpeed) * 0.0078125f));
            if (npc->desiredSpeed < 16)
                npc->desiredSpeed = 16;
        }
    }
    NPC_AccelerateSpeed(ent, bs == BS_FORMATION, bs == BS_FORMATION);
    // Once slowing down has brought the speed to 24 or less, the body stops outright instead of
    // crawling through the last steps.
    if (npc->currentSpeed <= 24 && npc->currentSpeed > npc->desiredSpeed) {
        npc->currentSpeed = 0;
        ps.speed = 0;
        cmd->forwardmove = cmd->rightmove = 0;
        return;
    }
    // The walk button follows the speed actually reached, not the one asked for, so an NPC still
    // speeding up walks until it passes its walk speed.
    if (npc->currentSpeed <= npc->walkSpeed)
        cmd->buttons |= 0x10;
    else
        cmd->buttons &= ~0x10;
    if (npc->currentSpeed > 0) {
        if (vertical && !cmd->upmove) {
            cmd->upmove = npc->lastMove[2];
        } else if (!vertical && !cmd->forwardmove && !cmd->rightmove) {
            // A formation NPC can still have speed left after its command stops moving; the last
            // direction is reused so that it slows down along its path.
            cmd->forwardmove = npc->lastMove[0];
            cmd->rightmove = npc->lastMove[1];
        }
    }
    ps.speed = npc->currentSpeed;
    // f is 1 when the body faces the desired yaw and 0 when it faces the opposite way. Below 0.75,
    // more than 45 degrees off, it turns on the spot. Near the goal a smaller error slows it: 22.5
    // degrees off gives 0.875, so 200 becomes 175.
    const float f = (180 - fabsf(AngleDelta(ent->currentAngles[1], npc->desiredYaw))) / 180;
    if (f < 0.75f)
        ps.speed = 0;
    else if (npc->distToGoal < 100 && f < 1)
        ps.speed = int(floorf(f * float(ps.speed)));
}

// Handles what only the player has: skipping a cinematic, the dead-player script halt and the
// control lock. Setting stop ends the think before any movement is run.
void PlayerCameraAndLock(gentity *ent, usercmd *cmd, bool *stop) {
    gameClient_t *client = ent->client;
    // Read once before the cvars are assigned below, so a single press can't both start and end
    // skipping in the same call.
    const bool skipping = g_skippingCinematic && g_skippingCinematic->integer != 0;
    if (in_camera) {
        client->oldbuttons = client->buttons;
        client->buttons = client->usercmd.buttons;
        client->ps.eFlags &= ~(EF_FIRING | EF_BUTTON1_HELD);
        // Only a fresh press counts. Holding the button down would otherwise toggle skipping on
        // every command.
        const bool pressed = (client->buttons & 4) && !(client->oldbuttons & 4);
        if (!pressed || !skipping) {
            // The first press speeds time up to 100 and the think still stops. A second press
            // while skipping restores normal time and lets this command run as usual.
            if (pressed) {
                gameImports.AssignCvar("skippingCinematic", "1");
                gameImports.AssignCvar("timescale", "100");
            }
            *stop = true;
            return;
        }
        gameImports.AssignCvar("skippingCinematic", "0");
        // When the camera ends while still skipping, normal time has to be restored here, or play
        // would go on at the fast rate.
        gameImports.AssignCvar("timescale", "1");
    } else if (skipping) {
        gameImports.AssignCvar("timescale", "1");
        gameImports.AssignCvar("skippingCinematic", "0");
    }
    if (client->ps.pm_type == PM_DEAD && cgOverlayTime < level.time && !IsHoloMap())
        scriptsHalted = 1;
    if (cgThirdPerson == 2)
        cmd->angles[0] = 0;
    // The lock clears buttons and moves but leaves the view angles, so a locked player can still
    // look around.
    if (playerLocked && client->ps.pm_type <= 2) {
        cmd->buttons = 0;
        cmd->forwardmove = cmd->rightmove = cmd->upmove = 0;
    }
}

} // namespace

void G_ClientThinkEntry(int clientNum, usercmd *cmd) {
    if (clientNum < 0 || clientNum >= MAX_GENTITIES || !gameEntities || !gameEntities[clientNum].client)
        return;
    gentity *ent = &gameEntities[clientNum];
    // The command is stored before the think changes it; the camera code reads its buttons from
    // this copy.
    ent->client->usercmd = *cmd;
    G_RunClientThink(ent, cmd);
}

namespace {

// A forced move replaces the command's, and gives a body with no speed its running speed.
void ForceMove(gentity *ent, signed char forced, signed char &move, int gSpeed) {
    if (!forced)
        return;
    move = forced;
    // Without this a forced move would do nothing for a body whose speed was set to zero, such as
    // an NPC turning on the spot.
    if (!ent->client->ps.speed)
        ent->client->ps.speed = ent->NPC ? ent->NPC->runSpeed : gSpeed;
}

// How the body may move this frame: its movement type, gravity, speed and forced moves.
void SetMoveRules(gentity *ent, usercmd *cmd) {
    gameClient_t *client = ent->client;
    playerState &ps = client->ps;
    // Noclip is tested first, so it holds even with no health left.
    ps.pm_type = client->noclip ? PM_NOCLIP : ps.stats[STAT_HEALTH] <= 0 ? PM_DEAD : PM_NORMAL;
    if (!(ent->svFlags & SVF_OWN_GRAVITY))
        ps.gravity = GravityCvar();
    const int gSpeed = g_speed ? int(g_speed->value) : 250;
    // The player's speed is reset on every think, which also drops any speed a push added to the
    // previous one.
    if (!ent->NPC)
        ps.speed = gSpeed;
    else
        ChooseNpcSpeed(ent, cmd);
    // Forced moves come after the speed is chosen, since they test it for zero. The push comes
    // next because it folds the final moves and speed into one velocity, and the turn modes come
    // last because they depend on whether the body ends up moving.
    ForceMove(ent, client->forcedForwardMove, cmd->forwardmove, gSpeed);
    ForceMove(ent, client->forcedRightMove, cmd->rightmove, gSpeed);
    G_ApplyPushVelocity(ent, cmd);
    G_SetBodyTurnModes(ent, cmd);
}

// The shared movement run on the body's state, with the world's traces.
void RunMove(gentity *ent, const usercmd *cmd, pmove_t &pm) {
    playerState &ps = ent->client->ps;
    memset(&pm, 0, sizeof pm);
    pm.ps = &ps;
    // The movement gets its own copy of the command, so later steps here still see the caller's.
    pm.cmd = *cmd;
    pm.tracemask = ent->clipmask;
    pm.debugLevel = g_debugMove ? g_debugMove->integer : 0;
    pm.gent = ent;
    pm.trace = gameImports.TraceMove;
    pm.pointContents = gameImports.ContentsAt;
    const int oldCommandTime = ps.commandTime;
    BG_PlayerMove(&pm);
    if (ent->NPC)
        NPC_CountDownAttackMotion(ent->client, ps.commandTime - oldCommandTime);
}

// The entity takes the moved state: its newest event, its place, its box and its water.
void TakeMovedState(gentity *ent, const pmove_t &pm, const usercmd *cmd, int oldSequence) {
    gameClient_t *client = ent->client;
    const playerState &ps = client->ps;
    // Only the newest event is put on the entity. The sequence number goes into the bits above the
    // event number, so the same event twice in a row still gives a different value.
    if (ps.eventSequence != oldSequence) {
        ent->eventTime = level.time;
        // The sequence points at the next slot to write, so the newest event is one back: after
        // sequence 5 it is in slot 0 of the two-slot ring.
        const int slot = (ps.eventSequence - 1) & (MAX_PS_EVENTS - 1);
        ent->state.event = ((ps.eventSequence << 8) & EV_EVENT_BITS) | ps.events[slot];
        ent->state.eventParm = ps.eventParms[slot];
    }
    BG_CopyPlayerStateToEntity(&client->ps, &ent->state);
    // The old place must be saved before the new one overwrites it; the trigger sweep runs from
    // lastOrigin to currentOrigin.
    VectorCopy(ent->currentOrigin, ent->lastOrigin);
    VectorCopy(ps.origin, ent->currentOrigin);
    VectorCopy(pm.mins, ent->mins);
    VectorCopy(pm.maxs, ent->maxs);
    ent->watertype = pm.watertype;
    ent->waterlevel = pm.waterlevel;
    for (int i = 0; i < 3; i++)
        client->cmdAngles[i] = short(cmd->angles[i]);
}

// Touches between an NPC mover and what the movement ran into, each entity once.
void TouchWhatTheMoveMet(gentity *ent, const pmove_t &pm) {
    for (int i = 0; i < pm.numTouch && i < MAXTOUCH; i++) {
        bool repeat = false;
        // The movement can report the same entity more than once, so each number is checked
        // against the earlier ones before any touch function runs.
        for (int j = 0; j < i && !repeat; j++)
            repeat = pm.touchEnts[j] == pm.touchEnts[i];
        if (repeat || pm.touchEnts[i] < 0 || pm.touchEnts[i] >= ENTITYNUM_MAX_NORMAL)
            continue;
        gentity *other = &gameEntities[pm.touchEnts[i]];
        const traceResult_t none = {};
        if (ent->NPC && ent->touchFunc)
            GEntity_TouchFunc(ent, other, &none);
        if (other->touchFunc)
            GEntity_TouchFunc(other, ent, &none);
    }
}

// The buttons of this command: latched, and pressed to respawn a dead player or to leave the
// analysis screen.
void TakeButtons(gentity *ent, const usercmd *cmd) {
    gameClient_t *client = ent->client;
    const playerState &ps = client->ps;
    client->oldbuttons = client->buttons;
    client->buttons = cmd->buttons;
    // Newly pressed bits are added and none are cleared here, so a short press stays visible to
    // whoever reads the latch later.
    client->latchedButtons |= client->buttons & ~client->oldbuttons;

    if (ps.stats[STAT_HEALTH] <= 0) {
        // A dead player must wait for respawnTime and then press a button. The body must also rest
        // on something, unless more than 9999 ms have passed, so a corpse that never lands can't
        // block the respawn.
        if (!ent->NPC && level.time > client->respawnTime &&
            (level.time - client->respawnTime > 9999 || ps.groundEntityNum != ENTITYNUM_NONE) &&
            (cmd->buttons & BUTTON_ANY_ATTACK_OR_USE))
            G_RespawnPlayer(ent);
    } else if (cgAnalysisMode && cgOverlayTime + 1 < level.time && (cmd->buttons & BUTTON_ANY_ATTACK_OR_USE)) {
        cgAnalysisMode = 0;
        CG_ResetScreenOverlays();
    }
}

} // namespace

// The order of steps matters. The event sequence is read before the move so that new events can be
// told apart, and the buttons are handled last because they may respawn the body the earlier steps
// work on.
void G_RunClientThink(gentity *ent, usercmd *cmd) {
    gameClient_t *client = ent->client;
    // Entity 0 is the player and gets the camera and lock handling; every other body may copy the
    // player's weapon.
    if (ent != &gameEntities[0]) {
        NPC_MatchPlayerWeapon(ent);
    } else {
        bool stop = false;
        PlayerCameraAndLock(ent, cmd, &stop);
        if (stop)
            return;
    }
    // G_ClientEndFrame compares this time with the level's to mark a client whose commands have
    // stopped.
    client->lastCmdTime = level.time;
    client->cmd = *cmd;
    // Command time is held between 1000 ms behind and 200 ms ahead of the level. At level time
    // 5000 it stays within 4000 to 5200, so one odd command can't cause a huge or backward move.
    if (cmd->serverTime > level.time + 200)
        cmd->serverTime = level.time + 200;
    if (cmd->serverTime < level.time - 1000)
        cmd->serverTime = level.time - 1000;
    // False means the client was just disconnected, so nothing more may be done with it.
    if (!G_InactivityCheck(client))
        return;

    SetMoveRules(ent, cmd);
    pmove_t pm;
    const int oldSequence = client->ps.eventSequence;
    RunMove(ent, cmd, pm);
    TakeMovedState(ent, pm, cmd, oldSequence);

    G_ProcessClientEvents(ent, oldSequence);
    if (pm.useEvent)
        G_PlayerUse(ent);
    // The entity is linked at its new place before the trigger and touch steps.
    gameImports.LinkIntoWorld(ent);
    client->hideRange = 0;
    if (!client->noclip)
        G_TouchTriggersIfAlive(ent);
    TouchWhatTheMoveMet(ent, pm);
    TakeButtons(ent, cmd);
}

// ---- command preparation

int NPC_RunSpeedForSkill(gentity *ent) {
    if (!ent->client || !ent->NPC)
        return 0;
    const int team = ent->client->playerTeam;
    int k = 0;
    if (team == TEAM_OMBRIX || team == 10)
        k = 25;
    else if (team == TEAM_VELQUOR)
        k = 20;
    else if (team == TEAM_BOTS && ent->NPC_type &&
             (!Q_stricmp(ent->NPC_type, "warriorbot") || !Q_stricmp(ent->NPC_type, "warriorbot_boss")))
        k = 20;
    const int skill = g_spskill ? g_spskill->integer : 0;
    return ent->NPC->runSpeed + (skill % 3) * k;
}

// Moves currentSpeed one step towards desiredSpeed, with acceleration as the step size. Up to
// walking speed it always climbs in steps; above that it does so only if runningSlowdown is set,
// and otherwise jumps straight to the target.
void NPC_AccelerateSpeed(gentity *ent, int walkingSlowdown, int runningSlowdown) {
    npcInfo_t *npc = ent->NPC;
    const int a = npc->acceleration, d = npc->desiredSpeed;
    // A reference, so every change to c below is written to the NPC's current speed.
    int &c = npc->currentSpeed;
    if (!a) {
        c = d;
        return;
    }
    // The step never passes the target: from 100 towards 150 by 30 it gives 130, then 150. Without
    // slowdown a lower target is taken at once.
    auto stepTowards = [&](bool slowdown) {
        if (c + a < d)
            c += a;
        else if (c < d)
            c = d;
        else if (slowdown && d < c - a)
            c -= a;
        else if (d < c)
            c = d;
    };
    if (npc->walkSpeed >= d)
        stepTowards(walkingSlowdown != 0);
    else if (runningSlowdown)
        stepTowards(true);
    else if (c < d)
        c = d;
    else if (d < c)
        c = d;
}

// Gives a flagged NPC the weapon the player holds, except in a camera scene. Weapon 1 and those
// above 9 are replaced by 2, and an empty-handed player changes nothing.
void NPC_MatchPlayerWeapon(gentity *ent) {
    if (in_camera == 1 || !ent->client || !ent->NPC || !(ent->NPC->aiFlags & 0x40000))
        return;
    const gentity *player = &gameEntities[0];
    if (!player->client)
        return;
    int w = player->client->ps.weapon;
    if (w == 1 || w > 9)
        w = 2;
    if (w == 0 || ent->client->ps.weapon == w)
        return;
    // This replaces the whole weapon set, so the NPC owns just this one weapon.
    ent->client->ps.stats[STAT_WEAPONS] = 1 << w;
    const int type = weaponData[w].ammotype;
    // The ammo type is used as an index, so a weapon whose type is outside the table gets no ammo.
    if (type >= 0 && type < AMMO_MAX)
        ent->client->ps.ammo[type] = 999;
    NPC_SelectWeapon(ent, w);
    ent->client->ps.weapon = w;
    ent->client->ps.weaponstate = 0;
}

// Folds a one-time push into the command: walking velocity and push are added, the length becomes
// the speed and the direction is turned back into moves. Walking forward at 200 with a push of 150
// to the right gives speed 250, forwardmove 101 and rightmove 76.
void G_ApplyPushVelocity(gentity *ent, usercmd *cmd) {
    float *push = ent->state.pushVec;
    if (!push[0] && !push[1] && !push[2])
        return;
    playerState &ps = ent->client->ps;
    vec3_t forward, right, v;
    AngleVectors(ps.viewangles, forward, right, nullptr);
    VectorScale(forward, float(cmd->forwardmove) / 127 * float(ps.speed), v);
    VectorMA(v, float(cmd->rightmove) / 127 * float(ps.speed), right, v);
    VectorAdd(v, push, v);
    ps.speed = int(VectorLength(v));
    VectorNormalize(v);
    cmd->forwardmove = (signed char)floorf(127 * DotProduct(v, forward));
    cmd->rightmove = (signed char)floorf(127 * DotProduct(v, right));
    // The push is spent here; left in place it would be added again on the next command.
    VectorClear(push);
}

void G_SetBodyTurnModes(gentity *ent, usercmd *cmd) {
    gameClient_t *c = ent->client;
    if (!c)
        return;
    const bool moving = cmd->forwardmove || cmd->rightmove;
    // The default for every body: all modes 0 while moving and 1 while standing. NPC settings
    // below may then replace some or all of them.
    if (moving)
        SetTurnModes(c, 0, 0, 0);
    else
        SetTurnModes(c, 1, 1, 1);
    if (!ent->NPC)
        return;
    static const int modes[7][3] = { { 0, 0, 0 }, { 2, 2, 2 }, { 1, 1, 2 }, { 1, 1, 1 }, { 0, 0, 2 }, { 0, 0, 1 }, { 0, 0, 0 } };
    const int mode = ent->NPC->bodyTurnMode;
    // A bodyTurnMode from 1 to 6 picks a row of the table and wins over the behavior state. Other
    // values fall through to the switch, so row 0 only keeps the numbering aligned.
    if (mode >= 1 && mode <= 6) {
        SetTurnModes(c, modes[mode][0], modes[mode][1], modes[mode][2]);
        return;
    }
    switch (ent->NPC->behaviorState) {
    case BS_STAND_AND_SHOOT: case BS_STAND_GUARD: case BS_AIM:
        c->turnMode[2] = 2;
        break;
    case BS_HUNT_AND_KILL: case BS_RUN_AND_SHOOT: case BS_FACE: case BS_POINT_AND_SHOOT: case BS_FACE_ENEMY:
        SetTurnModes(c, 0, 0, 0);
        break;
    case BS_FORMATION:
        if (!moving) {
            c->turnMode[2] = 2;
            if (!(cmd->buttons & 1))
                c->turnMode[0] = c->turnMode[1] = 1;
        }
        break;
    case BS_SAY: case BS_LOOK:
        SetTurnModes(c, 2, 2, 2);
        break;
    // Other behaviors keep the moving or standing default set above.
    default:
        break;
    }
}

bool G_InactivityCheck(gameClient_t *client) {
    const int inactivity = g_inactivity ? g_inactivity->integer : 0;
    if (!inactivity) {
        // With the check turned off the deadline is still kept a minute ahead, so turning it on
        // later doesn't drop a client at once.
        client->inactivityTime = level.time + 60000;
        client->inactivityWarning = 0;
        return true;
    }
    const usercmd &cmd = client->cmd;
    if (cmd.forwardmove || cmd.rightmove || cmd.upmove || (cmd.buttons & 0x81)) {
        client->inactivityTime = level.time + inactivity * 1000;
        client->inactivityWarning = 0;
        return true;
    }
    // The local client is never dropped, however long it is idle.
    if (client->localClient)
        return true;
    const int number = int(client - level.clients);
    if (level.time > client->inactivityTime) {
        gameImports.DisconnectClient(number);
        return false;
    }
    // The warning goes out once, in the last ten seconds, and activity resets it. With a limit of
    // 60 and the last input at 100000, it comes after 150000 and the drop after 160000.
    if (level.time > client->inactivityTime - 10000 && !client->inactivityWarning) {
        client->inactivityWarning = 1;
        gameImports.QueueServerCommand(number, "cp \"Ten seconds until inactivity drop!\n\"");
    }
    return true;
}

// ---- the movement's results

void G_ProcessClientEvents(gentity *ent, int oldEventSequence) {
    playerState &ps = ent->client->ps;
    bool fired = false;
    for (int s = oldEventSequence; s < ps.eventSequence; s++) {
        const int event = ps.events[s & (MAX_PS_EVENTS - 1)];
        switch (event) {
        case EV_FALL_MEDIUM:
        case EV_FALL_FAR:
            if (ent->state.eType != ET_PLAYER)
                break;
            // Set before the damage, so the pain event in G_DamageFeedback is held back for 200 ms
            // after a fall.
            ent->painDebounceTime = level.time + 200;
            G_ApplyDamage(ent, nullptr, nullptr, nullptr, nullptr, event == EV_FALL_MEDIUM ? 25 : 50, 0, MOD_FALLING);
            break;
        case EV_FIRE_WEAPON:
        case EV_ALT_FIRE:
            // A second shot within one command is reported but still fired.
            if (fired)
                G_PrintToConsole("DOUBLE EV_FIRE_WEAPON AND-OR EV_ALT_FIRE!!\n");
            fired = true;
            G_FireHeldWeapon(ent, event == EV_ALT_FIRE);
            // Developer builds of a level want to see from the log that a shot and the pickups
            // before it reached the game, without a HUD to read them from.
            if (g_developer && g_developer->integer)
                G_PrintToConsole("G_ProcessClientEvents: entity %i fired weapon %i, weapons 0x%x, shots %i\n",
                                 ent->state.number, ent->state.weapon, unsigned(ps.stats[STAT_WEAPONS]),
                                 ps.persistant[PERS_SHOTS_FIRED]);
            break;
        default:
            break;
        }
    }
}

void G_TouchTriggersIfAlive(gentity *ent) {
    if (!ent->client || ent->client->ps.stats[STAT_HEALTH] <= 0)
        return;
    if (g_fixFreezeOmbrix1 && g_fixFreezeOmbrix1->integer && ent->maxs[1] <= 0)
        return;
    G_TouchTriggersAlongPath(ent);
}

// Touches triggers along the whole path of the move rather than at its end only, so a fast body
// can't skip over a thin one. With maxs[1] at 15 the step is 7.5, and a path of 20 is tested at 0,
// 7.5, 15 and finally the end point.
void G_TouchTriggersAlongPath(gentity *ent) {
    vec3_t d, n;
    VectorSubtract(ent->currentOrigin, ent->lastOrigin, d);
    VectorCopy(d, n);
    const float length = VectorNormalize(n);
    // The sweep steps by half the body's width; a body without width takes the whole path in one
    // step, so the sweep always ends.
    const float step = ent->maxs[1] * 0.5f;
    gentity *list[MAX_GENTITIES];
    bool touched[MAX_GENTITIES] = {};
    for (float t = 0;; t += step) {
        // The last box is placed exactly on currentOrigin. A body that hasn't moved has length 0,
        // so it gets this single test.
        const bool last = t >= length || step <= 0;
        vec3_t point;
        if (last)
            VectorCopy(ent->currentOrigin, point);
        else
            VectorMA(ent->lastOrigin, t, n, point);
        const vec3_t range = { 40, 40, 52 };
        vec3_t qmins, qmaxs, mins, maxs;
        VectorSubtract(point, range, qmins);
        VectorAdd(point, range, qmaxs);
        VectorAdd(point, ent->mins, mins);
        VectorAdd(point, ent->maxs, maxs);
        // A wider box gathers candidates first; the body's own box is then tested against each of
        // them below.
        const int count = gameImports.EntitiesTouchingBox(qmins, qmaxs, list, MAX_GENTITIES);
        for (int i = 0; i < count && i < MAX_GENTITIES; i++) {
            gentity *e = list[i];
            // Marks are kept by entity, so no trigger is touched twice in one sweep.
            const int number = int(e - gameEntities);
            if (number < 0 || number >= MAX_GENTITIES || touched[number] || !(e->contents & CONTENTS_TRIGGER) ||
                (!e->touchFunc && !ent->touchFunc))
                continue;
            if (!gameImports.EntityTouchesBox(mins, maxs, e))
                continue;
            touched[number] = true;
            const traceResult_t none = {};
            if (e->touchFunc)
                GEntity_TouchFunc(e, ent, &none);
            // A player's own touch function is not called here, only an NPC's.
            if (ent->NPC && ent->touchFunc)
                GEntity_TouchFunc(ent, e, &none);
        }
        if (last)
            break;
    }
}

// ---- end of frame

void G_WorldEffects(gentity *ent) {
    gameClient_t *client = ent->client;
    if (client->noclip) {
        client->airOutTime = level.time + 12000;
        return;
    }
    if (ent->waterlevel != 3) {
        client->airOutTime = level.time + 12000;
        // Coming up for air also resets the drowning damage, so the next time under starts mild
        // again.
        ent->dmg = 2;
        if (!ent->waterlevel)
            return;
    } else if (ent->watertype & 0x80) {
        client->airOutTime = level.time + 12000;
        ent->dmg = 2;
    } else if (client->airOutTime < level.time) {
        // Moving the deadline on by a second instead of resetting it spaces the hits one second
        // apart. Starting from 2, they cost 4, 6, 8 and so on up to 14, then 15 each time.
        client->airOutTime += 1000;
        if (ent->health > 0) {
            ent->dmg += 2;
            if (ent->dmg > 15)
                ent->dmg = 15;
            // The drowning sound is chosen when this hit is enough to use up the remaining health;
            // otherwise it is one of two gulps at random.
            const char *sound = ent->health <= ent->dmg ? "sound/player/vx_male/drown.wav"
                                : (rand() & 1)           ? "sound/player/gurp1.wav"
                                                         : "sound/player/gurp2.wav";
            G_EntitySoundEvent(ent, G_SoundConfigIndex(sound));
            ent->painDebounceTime = level.time + 200;
            G_ApplyDamage(ent, nullptr, nullptr, nullptr, nullptr, ent->dmg, DAMAGE_NO_ARMOR, MOD_WATER);
        }
    }
    // The pain time spaces these hits: G_DamageFeedback pushes it 700 ms ahead after damage. Lava
    // costs 15 per water level, so 15, 30 or 45, while slime costs 1 at any depth.
    if ((ent->watertype & (0x8 | 0x10)) && ent->health > 0 && ent->painDebounceTime < level.time) {
        if (ent->watertype & 0x8)
            G_ApplyDamage(ent, nullptr, nullptr, nullptr, nullptr, 15 * ent->waterlevel, 0, MOD_LAVA);
        if (ent->watertype & 0x10)
            G_ApplyDamage(ent, nullptr, nullptr, nullptr, nullptr, 1, 0, MOD_SLIME);
    }
}

// Turns the damage gathered since the last call into one set of values for the player's view, then
// clears the sums for the next frame.
void G_DamageFeedback(gentity *ent) {
    gameClient_t *client = ent->client;
    playerState &ps = client->ps;
    if (ps.pm_type == PM_DEAD || client->damageArmor + client->damageBlood == 0)
        return;
    int count = client->damageArmor + client->damageBlood;
    if (count > 255)
        count = 255;
    if (client->damageFromWorld) {
        // Damage from the world has no direction, so both angles get the fixed value 255 instead
        // of a computed one.
        ps.damagePitch = ps.damageYaw = 255;
        client->damageFromWorld = 0;
    } else {
        vec3_t angles;
        VectorToAngles(client->damageFrom, angles);
        // Angles are scaled from 360 degrees to 256 steps, so 90 degrees becomes 64.
        ps.damagePitch = int(angles[0] / 360 * 256);
        ps.damageYaw = int(angles[1] / 360 * 256);
    }
    // The pain event comes at most every 700 ms, but damageCount below is set for each hit frame.
    // A pending voice task silences only the event, so a speaking character isn't cut off by a cry
    // of pain.
    if (level.time > ent->painDebounceTime && !(ent->flags & FL_GODMODE)) {
        ent->painDebounceTime = level.time + 700;
        ps.damageEvent++;
        if (!Q3_IsTaskPending(ent, TASK_VOICE))
            G_AddEvent(ent, EV_PAIN, ent->health);
    }
    ps.damageCount = count;
    client->damageArmor = client->damageBlood = client->damageKnockback = 0;
}

void G_ClientEndFrame(gentity *ent) {
    gameClient_t *client = ent->client;
    if (!client)
        return;
    // Powerups hold the time they run out; 0 means none.
    for (int &t : client->ps.powerups)
        if (t < level.time)
            t = 0;
    // World damage comes before the feedback, so a hit from water or lava can be shown in the same
    // frame.
    G_WorldEffects(ent);
    G_DamageFeedback(ent);
    if (level.time - client->lastCmdTime > 1000)
        ent->state.eFlags |= 0x2000;
    else
        ent->state.eFlags &= ~0x2000;
    // Copied last so that it includes this frame's damage; the next think decides from it whether
    // the body is dead.
    client->ps.stats[STAT_HEALTH] = ent->health;
}
