// The console: its text, input line and layout.
#include "host/client/cl_console.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "host/client/cl_chat.h"
#include "host/client/cl_conhistory.h"
#include "host/client/cl_main.h"
#include "host/client/cl_scrn.h"
#include "host/client/sp_flex.h"
#include "host/client/sp_render.h"
#include "host/client/sp_uihost_hooks.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Collects printed text into a bounded queue of completed lines and draws it as a sliding panel or
// as short-lived notify lines, and edits the input line whose commands it queues. Con_Startup
// installs Con_Print as the print sink; text gathers in partialLine until a newline completes it.
// textLock guards the queue and partialLine, while the input line and the slide state have no
// lock. Con_SlideConsole moves the shown fraction toward the goal set by the input focus, and
// SCR_DrawConsoleLayer refreshes the wrap width before it picks what to draw.
const char *const consoleVersionLabel = "Tamsel Halvern SP 1.40";

namespace {

// The glyph sizes are in units of the text placement, not window pixels, so a layout width divides
// by GLYPH_W directly.
constexpr int MAX_LINES = 1024, NOTIFY_LINES = 4, GLYPH_W = 8, GLYPH_H = 16;

struct consoleLine_t {
    std::string text;
    int time;   // client time it was completed, for the notify lines
};

// The render thread and the sound code print too, so the text has a lock of its own.
std::mutex textLock;
std::deque<consoleLine_t> lines;
// Text since the last newline. It is neither drawn nor dumped until a newline moves it into lines.
std::string partialLine;
std::string inputLine;
// Counted in wrapped rows, not in lines, up from the newest row; zero shows the newest.
int backScroll;
int lineWidth = 78;
// Shares of the screen height: the first is what is drawn, the second the goal it slides to.
float displayFraction, finalFraction;
int lastSlideTime;
// True while Con_Print is the installed sink. Without it a second Con_Startup would save Con_Print
// itself as previousSink, and shutting down would restore the wrong one.
bool taking;
printSink_t previousSink;

const float colorTable[8][4] = {
    { 0, 0, 0, 1 }, { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 1, 1, 0, 1 },
    { 0, 0, 1, 1 }, { 0, 1, 1, 1 }, { 1, 0, 1, 1 }, { 1, 1, 1, 1 },
};
const float white[4] = { 1, 1, 1, 1 };
const float red[4] = { 1, 0, 0, 1 };
const float backgroundTint[4] = { 0, 0, 0, 0.85f };

int FlexMode() { return Cvar_IntValue("cl_flexibleDisplay"); }
bool Native() { return Cvar_IntValue("con_native") != 0; }
// The layout divides by this, so a zero or negative setting is read as 1.
float ConScale() {
    const float scale = Cvar_FloatValue("con_scale");
    return scale > 0 ? scale : 1.0f;
}

void SetColor(const float *rgba) {
    if (re.RE_QueueColor)
        re.RE_QueueColor(rgba);
}

// The caller holds textLock. Past MAX_LINES the oldest line goes, so an index into lines can shift
// with any print.
void AddLine(std::string text) {
    lines.push_back({ std::move(text), cls.realtime });
    if (lines.size() > MAX_LINES)
        lines.pop_front();
}

// Draws a text with colour codes; returns nothing, draws at most maxChars glyphs.
void DrawText(float x, float y, const std::string &text, const float *baseColor, int maxChars) {
    SetColor(baseColor);
    int drawn = 0;
    for (size_t i = 0; i < text.size() && drawn < maxChars; i++) {
        // A caret starts a colour code only when a digit follows, and the pair takes no room:
        // "^1ab" puts two glyphs at x and x + 8. Any other caret is drawn as itself.
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            // Eight colours serve ten digits, so the mask wraps the last two: '8' gives entry 0
            // and '9' gives entry 1.
            SetColor(colorTable[(text[i + 1] - '0') & 7]);
            ++i;
            continue;
        }
        SCR_DrawSmallChar(x + float(drawn * GLYPH_W), y, static_cast<unsigned char>(text[i]));
        ++drawn;
    }
}

// The visible rows of the text, wrapped to the line width, newest last.
std::vector<std::string> WrappedRows() {
    std::vector<std::string> rows;
    // A width of zero would keep the loop below from advancing.
    const int width = std::max(lineWidth, 1);
    for (const consoleLine_t &line : lines) {
        // The cutting loop yields nothing for an empty text, so its blank row is added here.
        if (line.text.empty()) {
            rows.emplace_back();
            continue;
        }
        // At width 78 a line of 200 characters becomes rows of 78, 78 and 44.
        for (size_t at = 0; at < line.text.size(); at += size_t(width))
            rows.push_back(line.text.substr(at, size_t(width)));
    }
    return rows;
}

void DrawBackground(float fraction, int placement) {
    SCR_SetPlacement(placement);
    int b = int(480.0f * fraction);
    if (b > 0) {
        if (FlexMode() == 3) {
            // The picture spans the whole window but keeps its 4:3 proportion, centred.
            float x = 0, y = 0, w = 640, h = float(b);
            SCR_PlaceRect(&x, &y, &w, &h);
            // The picture's full size in window pixels. The offsets ks and kt split what is left
            // over evenly between both sides: with x = 0, w = 800 and across = 640, ks is -0.125
            // and the texture runs from -0.125 to 1.125, so its middle stays at 0.5.
            const float across = 640.0f * screenScales.uniformScale, down = 240.0f * screenScales.uniformScale;
            const float ks = (1.0f - (x + w) / across) * 0.5f, kt = (1.0f - (y + h) / down) * 0.5f;
            SetColor(backgroundTint);
            if (re.RE_QueueStretchPic)
                re.RE_QueueStretchPic(x, y, w, h, x / across + ks, y / down + kt, (x + w) / across + ks,
                                      (y + h) / down + kt, cls_shaders.console);
        } else {
            SetColor(backgroundTint);
            SCR_DrawPic(0, 0, 640, float(b), cls_shaders.console);
        }
    } else {
        b = 0;
    }
    SCR_FillRect(0, float(b), 640, 2, red);
}

void Con_Dump_f() {
    if (Cmd_ArgCount() != 2) {
        Com_PrintMessage("usage: condump <filename>\n");
        return;
    }
    std::string text;
    {
        // Held just while the text is copied. The messages below reach Con_Print, which takes this
        // same non-recursive lock, so printing under it would hang.
        std::lock_guard<std::mutex> hold(textLock);
        for (const consoleLine_t &line : lines)
            text += line.text + "\n";
    }
    if (FS_WriteFile(Cmd_Arg(1), text.data(), int(text.size())) >= 0)
        Com_PrintMessage("Dumped console text to %s.\n", Cmd_Arg(1));
}

void Con_ToggleMenu_f() {
    if (clShellNeighbours().uiActive && clShellNeighbours().uiActive() && clShellNeighbours().uiSetActiveMenu)
        clShellNeighbours().uiSetActiveMenu(cls.state == CA_ACTIVE ? "ingame" : "main");
}

void Con_MessageMode_f() { Chat_Open(0); }
void Con_MessageMode2_f() { Chat_Open(1); }
// Telling one player (the one in the crosshair, the last attacker) needs another player, and a
// single-player game has none: the line does not open.
void Con_MessageModeTell_f() { Com_PrintMessage("There is no other player to tell.\n"); }

} // namespace

// The text must not be null. "ab\ncd" completes "ab" and leaves "cd" waiting for a newline from a
// later call; carriage returns are dropped.
void Con_Print(const char *text) {
    std::lock_guard<std::mutex> hold(textLock);
    for (const char *c = text; *c; c++) {
        if (*c == '\n') {
            AddLine(partialLine);
            partialLine.clear();
        } else if (*c != '\r') {
            partialLine += *c;
        }
    }
}

void Con_Startup() {
    Cvar_Get("con_notifytime", "3", 0);
    Cvar_Get("scr_conspeed", "3", 0);
    Cvar_Get("con_autoclear", "1", CVAR_ARCHIVE);
    Cvar_Get("con_native", "0", CVAR_ARCHIVE);
    cvar_t *scale = Cvar_Get("con_scale", "1", CVAR_ARCHIVE);
    Cvar_CheckRange(scale, 1, 8, qfalse);
    // Cleared so that SCR_DrawConsoleLayer does not take the registration for a change of scale
    // and print its hint.
    scale->modified = qfalse;

    Cmd_AddCommand("toggleconsole", Con_ToggleConsole_f);
    Cmd_AddCommand("togglemenu", Con_ToggleMenu_f);
    Cmd_AddCommand("messagemode", Con_MessageMode_f);
    Cmd_AddCommand("messagemode2", Con_MessageMode2_f);
    Cmd_AddCommand("messagemode3", Con_MessageModeTell_f);
    Cmd_AddCommand("messagemode4", Con_MessageModeTell_f);
    Cmd_AddCommand("clear", Con_Clear_f);
    Cmd_AddCommand("condump", Con_Dump_f);

    inputLine.clear();
    Con_ReadHistoryFile();
    if (!taking) {
        previousSink = Com_SetPrintSink(Con_Print);
        taking = true;
    }
}

// Does nothing when the sink is not installed, so a repeated call cannot put back a stale one.
void Con_Shutdown() {
    if (taking)
        Com_SetPrintSink(previousSink);
    taking = false;
}

void Con_Clear_f() {
    std::lock_guard<std::mutex> hold(textLock);
    lines.clear();
    partialLine.clear();
    // An old scroll offset would point above the text that is printed from now on.
    backScroll = 0;
}

void Con_ToggleConsole_f() {
    if (Cvar_IntValue("con_autoclear"))
        inputLine.clear();
    // Flips the console's own bit and leaves the other focus bits alone. Nothing is drawn here:
    // the next Con_SlideConsole reads the bit and changes its goal.
    Key_SetInputFocus(Key_GetInputFocus() ^ KEYCATCH_CONSOLE);
}

// The console's own keys: the line runs as a command, scrolling, editing.
void Con_KeyEvent(int key) {
    switch (key) {
    case K_ENTER:
    case K_KP_ENTER: {
        // The command is a copy, because the echo and the history keep the line as typed. "/map x"
        // is echoed as "]/map x" and recalled with its slash, but runs as "map x".
        std::string command = inputLine;
        if (!command.empty() && (command[0] == '\\' || command[0] == '/'))
            command.erase(0, 1);
        Com_PrintMessage("]%s\n", inputLine.c_str());
        Con_AddHistory(inputLine.c_str());
        inputLine.clear();
        // Enter on an empty line still echoes a bare "]" but queues no command.
        if (!command.empty())
            Cbuf_AddText((command + "\n").c_str());
        break;
    }
    case K_BACKSPACE:
        if (!inputLine.empty())
            inputLine.pop_back();
        break;
    case K_UPARROW:
    case K_KP_UPARROW:
        inputLine = Con_HistoryOlder();
        break;
    case K_DOWNARROW:
    case K_KP_DOWNARROW:
        inputLine = Con_HistoryNewer();
        break;
    case K_PGUP:
    case K_MWHEELUP:
        backScroll += 2;
        break;
    case K_PGDN:
    case K_MWHEELDOWN:
        // Stops at zero, since a negative offset would index past the newest row in Con_DrawPanel.
        backScroll = std::max(0, backScroll - 2);
        break;
    default:
        break;
    }
}

// The fixed limit of 255 equals CON_HISTORY_LINE_MAX, so a typed line is not too long for the
// history. The two must change together.
void Con_TypeCharacter(int c) {
    // Control characters edit through the key handler; the line stays within the screen.
    if (c >= 32 && c < 127 && int(inputLine.size()) < std::max(con_inputWidth, 1) && inputLine.size() < 255)
        inputLine += char(c);
}

void Con_SlideConsole() {
    finalFraction = (Key_GetInputFocus() & KEYCATCH_CONSOLE) ? 0.5f : 0.0f;
    // A clock that was set back counts as no time passed; a negative step would move the console
    // away from its goal.
    const int elapsed = std::max(0, cls.realtime - lastSlideTime);
    lastSlideTime = cls.realtime;
    // The speed is in screen heights per second. At 3 and a frame of 16 ms the step is 0.048, so
    // the half screen opens in about 167 ms.
    const float step = Cvar_FloatValue("scr_conspeed") * float(elapsed) * 0.001f;
    // The max and min stop the slide exactly at the goal, however long the frame was.
    if (finalFraction < displayFraction)
        displayFraction = std::max(finalFraction, displayFraction - step);
    else if (finalFraction > displayFraction)
        displayFraction = std::min(finalFraction, displayFraction + step);
}

float Con_DisplayFraction() { return displayFraction; }
void Con_SetDisplayFraction(float fraction) { displayFraction = finalFraction = fraction; }

void Con_Close() {
    // Setting the fraction alone would not last: with this bit still set, the next
    // Con_SlideConsole would make 0.5 the goal and slide the console open again.
    Key_SetInputFocus(Key_GetInputFocus() & ~KEYCATCH_CONSOLE);
    Con_SetDisplayFraction(0);
}

void Con_ReformatBuffer() {
    // Two columns are margins, one on each side: a width of 640 gives 80 - 2 = 78 characters.
    const int width = Con_Layout().width / GLYPH_W - 2;
    lineWidth = width > 0 ? width : 1;   // rows wrap when drawn, so only the width is kept
}

int Con_LineCount() {
    std::lock_guard<std::mutex> hold(textLock);
    return int(lines.size());
}

const char *Con_Line(int index) {
    std::lock_guard<std::mutex> hold(textLock);
    return index >= 0 && index < int(lines.size()) ? lines[size_t(index)].text.c_str() : "";
}

const char *Con_InputLine() { return inputLine.c_str(); }

// ---------------------------------------------------------------------------------------------
// Layout.

void Con_SetTextPlacement() {
    // With con_native the placement uses the alternate scale, which is set from con_scale at the
    // end of this function.
    const int base = Native() ? (PLACE_H_ALTSCALE | PLACE_V_ALTSCALE) : 0;
    const int mode = FlexMode();
    int flags;
    if (mode == 0)
        flags = base | PLACE_TOP_LEFT;
    else if (mode <= 2)
        flags = base | PLACE_CENTERED;
    else if (mode == 5 && !Native())
        flags = PLACE_STRETCHED;
    else
        flags = base | PLACE_TOP_LEFT;
    SCR_SetPlacement(flags);
    SCR_SetAltScale(ConScale());
}

consoleLayout_t Con_Layout() {
    // The cases must agree with those of Con_SetTextPlacement, because the size is given in the
    // units that placement draws in.
    const int mode = FlexMode();
    const float u = screenScales.uniformScale, scale = ConScale();
    if (mode == 1 || mode == 2) {
        // Converts the centred 640 by 480 area into con_scale units: with u = 2 and a scale of 1
        // it is 1280 by 960.
        if (Native())
            return { int(u / scale * 640.0f), int(u / scale * 480.0f), PLACE_CENTERED };
        return { 640, 480, PLACE_CENTERED };
    }
    if (mode == 5 && !Native())
        return { 640, 480, PLACE_STRETCHED };
    if (Native())
        return { int(float(screenScales.width) / scale), int(float(screenScales.height) / scale), PLACE_STRETCHED };
    if (u == 0.0f)
        return { 0, 0, PLACE_STRETCHED };   // before the first window there is nothing to size
    // A window of 1920 by 1080 with u = 2.25 gives 853 by 480 units.
    return { int(float(screenScales.width) / u), int(float(screenScales.height) / u), PLACE_STRETCHED };
}

int Con_NotifyOffset() {
    const float offset = float(Cvar_IntValue("cl_conXOffset"));
    const int mode = FlexMode();
    const float u = screenScales.uniformScale, scale = ConScale();
    // Here the setting counts window pixels, so it is divided by the size of a unit: 30 with u = 2
    // gives 15.
    if (mode == 0) {
        const float divisor = Native() ? scale : u;
        return divisor != 0.0f ? int(offset / divisor) : 0;
    }
    // In these modes the setting counts 640 by 480 units. Native text needs it in con_scale units:
    // 30 with u = 2 and a scale of 1 gives 60.
    if (mode <= 3)
        return Native() ? int(offset * u / scale) : int(offset);
    if (Native())
        return int(offset * screenScales.stretchX / scale);
    if (mode == 5)
        return int(offset);
    // The setting counts horizontally stretched units, which become pixels through stretchX and
    // then text units through u.
    return u != 0.0f ? int(offset * screenScales.stretchX / u) : 0;
}

void Con_DrawPanel(float fraction) {
    const consoleLayout_t layout = Con_Layout();                           // 1
    // Zero or less means that not one unit of the panel shows, and nothing is drawn, not even the
    // red rule.
    const int scaled = int(float(layout.height) * fraction);
    if (scaled <= 0)
        return;
    const int visible = std::min(layout.height, scaled);

    DrawBackground(fraction, layout.backgroundPlacement);                  // 2, 3

    // DrawBackground leaves its own placement set, so the text's placement has to follow it.
    Con_SetTextPlacement();                                                // 4
    const int labelLength = int(strlen(consoleVersionLabel));
    SetColor(red);
    // The label's 22 glyphs take 176 units, which leaves one glyph of margin at the right: at a
    // width of 640 it spans 456 to 632.
    for (int i = 0; i < labelLength; i++)
        SCR_DrawSmallChar(float(layout.width - 184 + i * GLYPH_W), float(visible - GLYPH_H),
                          static_cast<unsigned char>(consoleVersionLabel[i]));

    {                                                                      // 5
        // Drawing may print, and printing takes the text's lock: draw from a copy.
        std::vector<std::string> rows;
        {
            std::lock_guard<std::mutex> hold(textLock);
            rows = WrappedRows();
        }
        float y = float(visible - 3 * GLYPH_H);
        // The index of the lowest row to show. It is negative when there are no rows or the scroll
        // goes past the oldest, and then the drawing loop does not run.
        int row = int(rows.size()) - 1 - backScroll;
        // A row of carets marks a scrolled view and takes the lowest place. The text row that
        // belonged there is skipped: with 100 rows and backScroll at 10, row is 89 and the first
        // text drawn is row 88.
        if (backScroll > 0) {
            SetColor(red);
            for (int x = 0; x < lineWidth; x += 4)
                SCR_DrawSmallChar(float(GLYPH_W + x * GLYPH_W), y, '^');
            y -= GLYPH_H;
            --row;
        }
        // Goes upward from the newest row. A row that the top edge cuts is still drawn, hence the
        // test against -GLYPH_H and not zero.
        for (; row >= 0 && y > -GLYPH_H; --row, y -= GLYPH_H)
            DrawText(GLYPH_W, y, rows[size_t(row)], white, lineWidth);
    }
    DrawText(GLYPH_W, float(visible - 2 * GLYPH_H), "]" + inputLine, white, lineWidth + 1);

    if (FlexMode() == 1 || FlexMode() == 2) {                              // 6
        float x = 0, y = 0;
        // Turns the placement's origin into window pixels, so y becomes the height of the strip
        // above the centred area, which is then painted black.
        SCR_PlaceRect(&x, &y, nullptr, nullptr);
        if (y != 0.0f && re.RE_QueueStretchPic) {
            SetColor(colorTable[0]);
            re.RE_QueueStretchPic(x, 0, float(screenScales.width), y, 0, 0, 0, 0, cls_shaders.white);
        }
    }
    SetColor(nullptr);                                                     // 7
}

void Con_DrawNotifyLines() {
    const int offset = Con_NotifyOffset();                                 // 1
    Con_SetTextPlacement();                                                // 2
    const int notifyMsec = int(Cvar_FloatValue("con_notifytime") * 1000.0f);
    std::vector<std::string> shown;
    {
        std::lock_guard<std::mutex> hold(textLock);
        // Looks at the last four lines at most. The size test comes first because the subtraction
        // is unsigned and would wrap with fewer lines.
        for (size_t i = lines.size() > NOTIFY_LINES ? lines.size() - NOTIFY_LINES : 0; i < lines.size(); i++)
            if (cls.realtime - lines[i].time < notifyMsec)
                shown.push_back(lines[i].text);
    }
    float y = 0;
    for (const std::string &text : shown) {
        DrawText(float(GLYPH_W + offset), y, text, white, lineWidth);
        y += GLYPH_H;
    }
    // The chat line goes below the notify lines just drawn, and gives way to a menu or the client
    // game when either has the focus.
    if ((Key_GetInputFocus() & KEYCATCH_MESSAGE) && !(Key_GetInputFocus() & (KEYCATCH_UI | KEYCATCH_CGAME))) {
        const int mode = FlexMode();                                       // 3
        SCR_SetPlacement(mode == 1 || mode == 2 ? PLACE_CENTERED : mode == 3 ? PLACE_TOP_LEFT : PLACE_STRETCHED);
        const std::string prompt = Chat_Prompt();
        DrawText(GLYPH_W, y, prompt, white, lineWidth);
        // Leaves one empty cell after the prompt: a prompt of four characters spans 8 to 40 and
        // the field starts at 48.
        DrawText(float(GLYPH_W * (int(prompt.size()) + 2)), y, std::string(Chat_Field()) + "_", white,
                 std::max(lineWidth - int(prompt.size()) - 1, 1));
    }
    SetColor(nullptr);
}

void SCR_DrawConsoleLayer() {
    cvar_t *scale = Cvar_Find("con_scale");                                // 1
    if (scale && scale->modified) {
        // Cleared at once, so the hint is printed once for a change and not on every frame.
        scale->modified = qfalse;
        if (!Native())
            Com_PrintMessage("con_scale requires con_native cvar to be set to 1\n");
    }
    // Comes before any drawing, since the window or the cvars may have changed the console's size
    // since the last frame.
    Con_ReformatBuffer();                                                  // 2
    // With no connection and no menu there is nothing else to show, so the console fills the
    // screen whatever its slide state is.
    if (cls.state == CA_DISCONNECTED && !(Key_GetInputFocus() & (KEYCATCH_UI | KEYCATCH_CGAME)))
        Con_DrawPanel(1.0f);                                               // 3
    else if (displayFraction != 0.0f)
        Con_DrawPanel(displayFraction);                                    // 4
    else if (cls.state == CA_ACTIVE)
        Con_DrawNotifyLines();                                             // 5
}
