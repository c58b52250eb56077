// The front end's settings button opens the first controls page.
#include "ui/ui_frontend.h"
#include "ui/ui_settings.h"

void UI_SettingsMenu() { UI_ControlsMenu(); }
