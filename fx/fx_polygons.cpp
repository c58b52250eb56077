// Every polygon of the effects reaches the scene here. The renderer keeps a fixed number of
// polygons and vertices per scene; the effects stop at that budget and say so once, instead of
// handing the renderer what it would throw away. A polygon with a vertex that is not a finite
// number is never submitted: one bad input must not reach the renderer's vertex buffers.
#include "fx/fx_local.h"
#include "cgame/cg_local.h"

#include <cmath>

namespace {
int polysThisFrame, vertsThisFrame;
bool warned;   // once per level: the warning would otherwise repeat every frame

bool Finite(const polyVert &v) {
    return std::isfinite(v.xyz[0]) && std::isfinite(v.xyz[1]) && std::isfinite(v.xyz[2]) &&
           std::isfinite(v.st[0]) && std::isfinite(v.st[1]);
}
} // namespace

void FX_WarnSceneFull() {
    if (warned)
        return;
    warned = true;
    CG_PrintMessage("WARNING: effects reached the scene limit of %d polygons and %d vertices; "
                    "the rest are not drawn\n",
                    int(FX_MAX_SCENE_POLYS), int(FX_MAX_SCENE_POLYVERTS));
}

bool FX_SceneFull() {
    return polysThisFrame >= FX_MAX_SCENE_POLYS || vertsThisFrame + 3 > FX_MAX_SCENE_POLYVERTS;
}

void FX_BeginPolygonFrame() { polysThisFrame = vertsThisFrame = 0; }
int FX_PolygonsThisFrame() { return polysThisFrame; }
int FX_PolygonVertsThisFrame() { return vertsThisFrame; }
void FX_ResetPolygonWarning() { warned = false; }

void FX_AddPolygon(int shader, int vertexCount, const polyVert *vertices) {
    // Handle 0 is the picture the data lacks: the renderer refuses it with a warning every
    // frame, so it is not handed over at all.
    if (!vertices || vertexCount < 3 || shader == 0)
        return;
    for (int i = 0; i < vertexCount; i++)
        if (!Finite(vertices[i]))
            return;
    if (polysThisFrame + 1 > FX_MAX_SCENE_POLYS || vertsThisFrame + vertexCount > FX_MAX_SCENE_POLYVERTS) {
        FX_WarnSceneFull();
        return;
    }
    polysThisFrame++;
    vertsThisFrame += vertexCount;
    cgi_AddPolygon(shader, vertexCount, vertices);
}
