// cgame/cg_text.h — the client game's texts: the 110 numbered interface texts of the in-game text
// file, the "@" keys of the precache lists, and the five text channels the server commands "gt",
// "ct", "cts", "cp", "st" and "lt" start.
#pragma once

enum { INGAME_TEXT_SLOTS = 110, INGAME_TEXT_MAX = 4000 };

void CG_LoadIngameText();                 // at each level start
void CG_ParseIngameText(const char *text);
const char *CG_IngameText(int slot);      // slots 1 .. 110; "?" for one the file did not fill
int CG_FindTextKey(const char *key);      // index into the keyed texts, or -1

// The channels, started by their server commands.
void CG_GameText(int charWidth);
void CG_CaptionText(const char *key, int sound, int y, int charWidth);
void CG_StopCaption();
void CG_CenterPrint(const char *text, int y, int charWidth);
void CG_ScrollText(const char *text, int charWidth);
void CG_MELOXText(const char *key);
void CG_StopMELOXText();                  // the analysis screen hides the panel text
void CG_ResetTextChannels();              // all off, at level start

// Drawn each frame by CG_DrawActive, in this order, and the centre print later in the frame.
void CG_DrawScrollText();
void CG_DrawCaptionText();
void CG_DrawGameText();
void CG_DrawMELOXText();
void CG_DrawCenterPrint();

// The game text's page, for the talking head the HUD draws beside it.
bool CG_GameTextShown();
int CG_GameTextSpeaker();
int CG_GameTextHeadEntity();
void CG_EndGameTextPage();                // the voice fell silent: the page ends now
