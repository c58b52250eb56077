// Portal surfaces: a surface whose shader is a portal shows a mirror image of the room or the
// view of a camera elsewhere in the map. The client game marks each such surface with a portal
// entity near its plane (its origin on the surface, its old origin the camera, the same for a
// mirror); the view through it is drawn first, over the whole rectangle, and the view that
// holds the surface is drawn over it, where the portal's own stages let it show through.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>

namespace {

// A portal entity belongs to the surface whose plane passes within this many units of it.
constexpr float PORTAL_ENTITY_REACH = 64;

// An axis frame: origin and three axes (forward, left, up).
struct orientation_t {
    vec3_t origin;
    vec3_t axis[3];
};

// The world axis v is least aligned with, laid into the plane across v: the same choice the
// client game makes for the portal entity's own axes, so a camera's roll means the same.
void R_PortalPerpendicular(const vec3_t v, vec3_t out) {
    int least = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(v[i]) < std::fabs(v[least]))
            least = i;
    vec3_t along = { 0, 0, 0 };
    along[least] = 1;
    const float d = DotProduct(along, v);
    for (int k = 0; k < 3; k++)
        out[k] = along[k] - d * v[k];
    R_Normalize(out);
}

// v turned about the unit axis k by degrees.
void R_RotateAbout(const vec3_t k, const vec3_t v, float degrees, vec3_t out) {
    const float a = degrees * float(M_PI) / 180.0f;
    if (!std::isfinite(a)) {
        VectorCopy(v, out);
        return;
    }
    const float c = std::cos(a), s = std::sin(a), kv = DotProduct(k, v);
    vec3_t kxv;
    R_Cross(k, v, kxv);
    for (int i = 0; i < 3; i++)
        out[i] = v[i] * c + kxv[i] * s + k[i] * kv * (1 - c);
}

// The point or direction given in the surface's frame, carried into the camera's.
void R_MirrorPoint(const vec3_t in, const orientation_t &surface, const orientation_t &camera, vec3_t out) {
    vec3_t local;
    VectorSubtract(in, surface.origin, local);
    VectorCopy(camera.origin, out);
    for (int i = 0; i < 3; i++) {
        const float d = DotProduct(local, surface.axis[i]);
        for (int k = 0; k < 3; k++)
            out[k] += camera.axis[i][k] * d;
    }
}

void R_MirrorVector(const vec3_t in, const orientation_t &surface, const orientation_t &camera, vec3_t out) {
    VectorClear(out);
    for (int i = 0; i < 3; i++) {
        const float d = DotProduct(in, surface.axis[i]);
        for (int k = 0; k < 3; k++)
            out[k] += camera.axis[i][k] * d;
    }
}

// The plane of an item's first whole triangle, its normal towards the side the surface is seen
// from (faces are wound clockwise seen from their front). false when every triangle is a sliver.
bool R_ItemPlane(const sceneItem_t &item, vec3_t normal, float *dist) {
    for (size_t i = 0; i + 2 < item.indexes.size(); i += 3) {
        const uint32_t a = item.indexes[i], b = item.indexes[i + 1], c = item.indexes[i + 2];
        if (a >= item.verts.size() || b >= item.verts.size() || c >= item.verts.size())
            continue;
        vec3_t ab, ac;
        VectorSubtract(item.verts[b].xyz, item.verts[a].xyz, ab);
        VectorSubtract(item.verts[c].xyz, item.verts[a].xyz, ac);
        R_Cross(ac, ab, normal);
        if (R_Normalize(normal) > 1e-4f) {
            *dist = DotProduct(item.verts[a].xyz, normal);
            return true;
        }
    }
    return false;
}

// The distance up to which the portal's view is worth drawing: its stages fade to opaque by
// their portal range; a portal without such a stage is always seen through.
float R_PortalRange(const shader_t &shader) {
    float range = 0;
    for (const stage_t &stage : shader.stages)
        if (stage.def.alphaGen == CGEN_PORTAL)
            range = std::max(range, stage.def.portalRange);
    return range;
}

// Whether the viewer is near enough to see anything through the item, and it lies ahead.
bool R_PortalInSight(const sceneItem_t &item, const sceneView_t &view, float range) {
    bool ahead = false;
    float nearest = -1;
    for (const drawVert_t &v : item.verts) {
        vec3_t d;
        VectorSubtract(v.xyz, view.viewOrigin, d);
        ahead |= DotProduct(d, view.viewAxis[0]) > 0;
        const float length = R_Length(d);
        nearest = nearest < 0 ? length : std::min(nearest, length);
    }
    return ahead && (range <= 0 || nearest <= range);
}

// The camera's frame from a portal entity: it looks back along its first axis, turned about it
// by the entity's roll (skin number, degrees), swinging when a speed is set (old frame) either
// on and on (frame, degrees a second) or to and fro around the roll.
void R_CameraFrame(const renderRefEntity &e, float seconds, orientation_t &camera) {
    VectorCopy(e.oldOrigin, camera.origin);
    for (int i = 0; i < 3; i++)
        VectorCopy(e.axis[i], camera.axis[i]);
    VectorScale(camera.axis[0], -1.0f, camera.axis[0]);
    VectorScale(camera.axis[1], -1.0f, camera.axis[1]);
    float roll = 0;
    bool turn = false;
    if (e.oldFrame) {
        roll = e.frame ? seconds * float(e.frame) : float(e.skinNum) + std::sin(seconds * 3.0f) * 4;
        turn = true;
    } else if (e.skinNum) {
        roll = float(e.skinNum);
        turn = true;
    }
    if (turn) {
        vec3_t turned;
        R_RotateAbout(camera.axis[0], camera.axis[1], roll, turned);
        VectorCopy(turned, camera.axis[1]);
        R_Cross(camera.axis[0], camera.axis[1], camera.axis[2]);
    }
}

} // namespace

bool R_PortalViewFor(const sceneView_t &view, const std::vector<sceneItem_t> &items, portalView_t &out) {
    for (const sceneItem_t &item : items) {
        const shader_t *shader = R_DrawnShader(item.shader);
        if (!shader || !shader->portal || item.verts.empty())
            continue;
        vec3_t normal;
        float dist;
        if (!R_ItemPlane(item, normal, &dist))
            continue;
        // A portal seen from behind shows nothing.
        if (DotProduct(view.viewOrigin, normal) - dist <= 0)
            continue;
        if (!R_PortalInSight(item, view, R_PortalRange(*shader)))
            continue;
        const renderRefEntity *portal = nullptr;
        for (const trRefEntity_t &ent : tr.entities) {
            if (ent.e.reType != RSHAPE_PORTAL)
                continue;
            const float d = DotProduct(ent.e.origin, normal) - dist;
            if (d >= -PORTAL_ENTITY_REACH && d <= PORTAL_ENTITY_REACH) {
                portal = &ent.e;
                break;
            }
        }
        if (!portal)
            continue;   // drawn as a plain surface

        orientation_t surface, camera;
        VectorCopy(normal, surface.axis[0]);
        R_PortalPerpendicular(surface.axis[0], surface.axis[1]);
        R_Cross(surface.axis[0], surface.axis[1], surface.axis[2]);
        out.mirror = portal->origin[0] == portal->oldOrigin[0] && portal->origin[1] == portal->oldOrigin[1] &&
                     portal->origin[2] == portal->oldOrigin[2];
        if (out.mirror) {
            VectorScale(normal, dist, surface.origin);
            VectorCopy(surface.origin, camera.origin);
            VectorScale(surface.axis[0], -1.0f, camera.axis[0]);
            VectorCopy(surface.axis[1], camera.axis[1]);
            VectorCopy(surface.axis[2], camera.axis[2]);
        } else {
            // The entity projected onto the plane is the point the camera's view turns about.
            const float d = DotProduct(portal->origin, normal) - dist;
            for (int k = 0; k < 3; k++)
                surface.origin[k] = portal->origin[k] - normal[k] * d;
            R_CameraFrame(*portal, float(view.time) / 1000.0f, camera);
        }

        out.view = view;
        R_MirrorPoint(view.viewOrigin, surface, camera, out.view.viewOrigin);
        for (int i = 0; i < 3; i++)
            R_MirrorVector(view.viewAxis[i], surface, camera, out.view.viewAxis[i]);
        // A mirror shows the room the viewer stands in; a camera the place it stands in.
        VectorCopy(out.mirror ? view.viewOrigin : camera.origin, out.pvsOrigin);
        // What lies between the camera and the portal's plane (the wall behind a mirror) would
        // hide the view: only the far side of the plane is kept.
        VectorScale(camera.axis[0], -1.0f, out.clipPlane);
        out.clipPlane[3] = DotProduct(camera.origin, out.clipPlane);
        out.surfaceShader = shader;
        return true;
    }
    return false;
}

void R_ClipProjection(float viewProj[16], const sceneView_t &view, const float plane[4]) {
    // The depth row becomes the distance to the plane, scaled so every point of the view that
    // lies beyond the plane stays short of the far end: the distance from the eye is never more
    // than its depth over the cosine of the view's widest corner.
    const float tx = std::tan(view.fovX * float(M_PI) / 360.0f), ty = std::tan(view.fovY * float(M_PI) / 360.0f);
    const float cornerCos = 1.0f / std::sqrt(1 + tx * tx + ty * ty);
    const float scale = 0.99f * cornerCos;
    const float row[4] = { plane[0] * scale, plane[1] * scale, plane[2] * scale, -plane[3] * scale };
    for (int col = 0; col < 4; col++)
        viewProj[col * 4 + 2] = row[col];
}
