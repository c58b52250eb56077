// The ship consoles' data files every menu test starts with, and the engine slots the consoles
// use beyond the shared fake: models and the 3-D scene.
#include "tests/uimenus/console_fixture.h"

// These records are globals because the engine slots below are filled with lambdas that capture
// nothing, which can write only to data that outlives the call.
std::vector<std::string> loadedModels;
std::vector<refEntity> sceneEntities;
int scenesDrawn;

// Gives each console a small valid file and clears the records. A test that needs other content
// overwrites single files afterwards.
void InstallConsoleFiles(FakeUIImports &fake) {
    fake.files["ext_data/sp_vertrail.dat"] = "DECK1 \"Bridge\" \"Command deck\" \"deck 1\" \"sound/deck1.wav\"\n";
    fake.files["ext_data/sp_lumidrome.dat"] =
        "RETURNBUTTON \"Return\" \"Back\" \"x\" \"endprogram\"\nMAP1 \"Forest\" \"A walk\" \"map forest\" \"holo forest\"\n";
    fake.files["ext_data/sp_logs.dat"] = "LOG1 \"Log\" MENUTYPE PERSONALLOG NAME \"Crew\" BUTTON1 \"Day 1\" TEXT1 \"Quiet.\"\n";
    fake.files["ext_data/sp_tavl2s.dat"] = "TAVL1 \"Tablet\" BUTTON1 \"One\" TEXT1 \"First.\"\n";
    fake.files["ext_data/sp_transporter.dat"] = "SITE1 \"Cargo bay\" \"beam cargo\"\n";
    fake.files["ext_data/sp_library.dat"] =
        "MAINTOPIC1 \"Ships\" MAINDESC \"Vessels\" SUBTOPIC1 \"Scout\" SUBDESC \"Small\" TEXT \"Fast.\"\n";
    fake.files["ext_data/sp_astrometrics.dat"] =
        "MAINTOPIC1 \"Stars\" MAINDESC \"Suns\" SUBTOPIC1 \"Sol\" SUBDESC \"Home\" TEXT \"Yellow.\"\n";
    // The records outlive a test, so without this reset the model handles would go on counting
    // from the test before.
    loadedModels.clear();
    sceneEntities.clear();
    scenesDrawn = 0;
    fake.table.LoadModel = [](const char *name) {
        // The name is added before the size is returned, so handles start at 1 and 0 is never
        // given out.
        loadedModels.push_back(name);
        return int(loadedModels.size());
    };
    // Filled only when empty, so a slot that was set earlier is kept.
    if (!fake.table.LoadSkin)
        fake.table.LoadSkin = [](const char *) { return 1; };
    if (!fake.table.TagOrientation)
        fake.table.TagOrientation = [](tagOrientation_t *, int, int, int, float, const char *) { return 0; };
    fake.table.EmptyScene = [] { sceneEntities.clear(); };
    fake.table.AddSceneEntity = [](const refEntity *e) { sceneEntities.push_back(*e); };
    fake.table.AddSceneLight = [](const vec3_t, float, float, float, float) {};
    fake.table.DrawScene = [](const sceneView_t *) { scenesDrawn++; };
}
