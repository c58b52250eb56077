// tools/mapbuild/mapbuild.cpp — turns a description into an IBSP version 46 map: brush sides
// cut into faces, a tree split over brush and zone planes until every leaf lies wholly inside
// or outside each brush, cluster and area per leaf, visibility rows and the render surfaces.
#include "tools/mapbuild/mapbuild.h"
#include "engine/cm/bsp_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace mapbuild {
namespace {

typedef std::array<double, 3> dv;
// Corners in order round a convex polygon, clockwise seen from the front of its plane. An empty
// winding means that nothing of the polygon is left.
typedef std::vector<dv> winding_t;

dv sub(const dv &a, const dv &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
dv add(const dv &a, const dv &b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
dv scale(const dv &a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const dv &a, const dv &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
dv cross(const dv &a, const dv &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
dv toD(const vec3 &v) { return {v[0], v[1], v[2]}; }

// Distance within which a point counts as lying on a plane. Clipping and classifying share it, so
// a plane that classify says only touches a region will not shave a sliver off it.
const double onEpsilon = 0.01;
// Reach of a base winding from its centre along each of its two directions, and also the greatest
// extent makeBrush accepts for a brush.
const double worldHalfSize = 262144;
// Bounds the recursion of buildTree. A branch that gets this deep becomes a leaf even if planes
// still cut it.
const int maxTreeDepth = 400;

// A point p is in front when dot(n, p) > d and behind when it is less. The distances are true
// lengths only while n has unit length, which findPlane ensures for the stored planes.
struct plane_t {
    dv n;
    double d;
};

// A face-sized square on the plane, big enough to cover the world, clockwise seen from the front.
winding_t baseWinding(const plane_t &p) {
    int major = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(p.n[i]) > std::fabs(p.n[major]))
            major = i;
    dv up = major == 2 ? dv{1, 0, 0} : dv{0, 0, 1};
    up = sub(up, scale(p.n, dot(up, p.n)));
    up = scale(up, 1.0 / std::sqrt(dot(up, up)));
    dv right = cross(up, p.n);
    dv org = scale(p.n, p.d);
    up = scale(up, worldHalfSize);
    right = scale(right, worldHalfSize);
    return {add(sub(org, right), up), add(add(org, right), up), sub(add(org, right), up), sub(sub(org, right), up)};
}

// Keeps the part of the winding behind the plane (dot(n, p) <= d).
winding_t clipBehind(const winding_t &w, const plane_t &p) {
    if (w.empty())
        return w;
    std::vector<double> dist(w.size());
    bool anyFront = false, anyBack = false;
    for (size_t i = 0; i < w.size(); i++) {
        dist[i] = dot(w[i], p.n) - p.d;
        anyFront |= dist[i] > onEpsilon;
        anyBack |= dist[i] < -onEpsilon;
    }
    if (!anyFront)
        return w;
    if (!anyBack)
        return {};
    winding_t out;
    for (size_t i = 0; i < w.size(); i++) {
        size_t j = (i + 1) % w.size();
        if (dist[i] <= onEpsilon)
            out.push_back(w[i]);
        bool iFront = dist[i] > onEpsilon, jFront = dist[j] > onEpsilon;
        bool iBack = dist[i] < -onEpsilon, jBack = dist[j] < -onEpsilon;
        if ((iFront && jBack) || (iBack && jFront)) {
            // Only an edge that truly goes from one side to the other gets a new corner. With
            // distances -3 and 1, t is -3 / (-3 - 1) = 0.75, three quarters of the way to the next
            // corner. The signs differ, so the divisor can't be zero.
            double t = dist[i] / (dist[i] - dist[j]);
            out.push_back(add(w[i], scale(sub(w[j], w[i]), t)));
        }
    }
    // Fewer than three corners hold no area, so the remains are dropped and callers need only test
    // for empty.
    return out.size() >= 3 ? out : winding_t{};
}

// The same plane facing the other way: clipping behind the flipped plane keeps what lies in front
// of the first one.
plane_t flip(const plane_t &p) { return {scale(p.n, -1), -p.d}; }

// Where a set of points lies against a plane.
enum side_t { SIDE_FRONT = 1, SIDE_BACK = 2, SIDE_BOTH = 3, SIDE_ON = 0 };
// The sides are bits, so one point on each side combines to SIDE_BOTH. Points within onEpsilon set
// no bit: a set that touches the plane and otherwise lies behind it is SIDE_BACK, and an empty set
// is SIDE_ON.
side_t classify(const std::vector<dv> &points, const plane_t &p) {
    int s = 0;
    for (const dv &v : points) {
        double d = dot(v, p.n) - p.d;
        if (d > onEpsilon)
            s |= SIDE_FRONT;
        else if (d < -onEpsilon)
            s |= SIDE_BACK;
    }
    return side_t(s);
}

struct face_t {
    plane_t plane;   // facing out of the region
    winding_t w;
};

// A convex region of space as its faces.
struct region_t {
    std::vector<face_t> faces;
    // Corners come back once for each face that has them, so a box gives 24 points rather than 8.
    // That does no harm to bounds and side tests, and their mean still lies inside the convex
    // region.
    std::vector<dv> vertices() const {
        std::vector<dv> out;
        for (const face_t &f : faces)
            out.insert(out.end(), f.w.begin(), f.w.end());
        return out;
    }
};

// Each side starts as a world-sized square and is cut by the other five planes. Lower sides face
// down their axis, so their distance is negated: a minimum of -64 gives normal -1 and distance 64,
// which keeps x >= -64. Clipping changes only windings and reads only planes, so it can be done in
// place.
region_t boxRegion(const dv &mins, const dv &maxs) {
    region_t r;
    for (int axis = 0; axis < 3; axis++)
        for (int sign = 0; sign < 2; sign++) {
            plane_t p{{0, 0, 0}, 0};
            p.n[axis] = sign ? 1 : -1;
            p.d = sign ? maxs[axis] : -mins[axis];
            r.faces.push_back({p, baseWinding(p)});
        }
    for (face_t &f : r.faces)
        for (const face_t &other : r.faces)
            if (&other != &f)
                f.w = clipBehind(f.w, other.plane);
    return r;
}

// Both halves must come in empty, as faces are appended to them. Each old face is cut in two by
// the plane, and the plane's own square is cut by the old faces until it is the cap that closes
// the opening. Both halves stay convex and closed, which the next split relies on.
void splitRegion(const region_t &r, const plane_t &p, region_t &front, region_t &back) {
    winding_t cap = baseWinding(p);
    for (const face_t &f : r.faces) {
        cap = clipBehind(cap, f.plane);
        winding_t b = clipBehind(f.w, p);
        winding_t fr = clipBehind(f.w, flip(p));
        if (!b.empty())
            back.faces.push_back({f.plane, b});
        if (!fr.empty())
            front.faces.push_back({f.plane, fr});
    }
    if (!cap.empty()) {
        back.faces.push_back({p, cap});
        // Outward from the front half is against the plane's normal, so its cap takes the flipped
        // plane, and the corners are reversed to stay clockwise seen from outside.
        winding_t reversed(cap.rbegin(), cap.rend());
        front.faces.push_back({flip(p), reversed});
    }
}

// A side made as a bevel has an empty winding and gives no face, yet it still takes part in the
// inside tests and is written with the other sides.
struct bside_t {
    int planeNum;
    int shader;
    winding_t w;
    bool bevel;
};

// The corners are gathered from the side windings, so they repeat where sides meet. The brush's
// shader is that of its first side, and its contents are the contents of that shader, whatever the
// other sides use.
struct bbrush_t {
    std::vector<bside_t> sides;
    std::vector<dv> verts;
    dv mins, maxs;
    int contents;
    int shader;
};

// Indexes count from the surface's own first vertex and are written without rebasing. The hull may
// hold points that are not drawn, as for a flare, which has no vertices but still has to find its
// leaf.
struct bsurface_t {
    int shader;
    int type;
    std::vector<bspDrawVert_t> verts;
    std::vector<int32_t> indexes;
    int patchWidth = 0, patchHeight = 0;
    std::vector<dv> hull;   // points that bound it, for sorting into leaves
    dv normal{0, 0, 1};
    dv origin{0, 0, 0}, color{0, 0, 0};   // a flare's point and colour
};

// Collects the map in member arrays and writes them out in run(). An object is good for one run,
// since that only appends, and it keeps a reference to the description, which must outlive it.
// Positions in brushes, surfaces and planes are the numbers stored in the file, so entries must
// not be reordered or removed once something refers to them.
class builder_t {
public:
    explicit builder_t(const Description &d) : desc(d) {}
    std::vector<uint8_t> run();

private:
    const Description &desc;
    std::vector<bspPlane_t> planes;
    // The same planes as in "planes", index for index, in doubles for the geometry. Only findPlane
    // adds to either, and it adds to both.
    std::vector<plane_t> dplanes;
    std::map<std::array<float, 4>, int> planeIndex;
    std::map<std::string, int> shaderIndex;
    std::vector<bbrush_t> brushes;
    std::vector<bsurface_t> surfaces;
    // Numbers of the planes that bound the zones. They are split candidates like brush planes, so
    // that a finished leaf doesn't straddle a zone's border.
    std::vector<int> zonePlanes;
    std::vector<bspNode_t> nodes;
    std::vector<bspLeaf_t> leafs;
    // Leaves own consecutive ranges of these two lists, which hold brush and surface numbers. One
    // brush or surface may be listed under several leaves.
    std::vector<int32_t> leafBrushes, leafSurfaces;

    int findPlane(dv n, double d);
    int shaderOf(const std::string &name, const char *where);
    bbrush_t makeBrush(const Brush &in, int entity, int number);
    void addFaces(const bbrush_t &b);
    bool inside(const bbrush_t &b, const dv &p, double epsilon) const;
    void addPatch(const Patch &p, int entity);
    void addSoup(const Soup &soup, int entity);
    void addFlare(const Flare &flare);
    int buildTree(const region_t &region, const std::vector<int> &brushList, const std::vector<int> &surfList, int depth);
    int makeLeaf(const region_t &region, const std::vector<int> &brushList, const std::vector<int> &surfList, bool complete);
};

// Gives equal planes one number. Normal and distance are divided by the same length, so (0, 0, 2)
// at 128 becomes (0, 0, 1) at 64. A plane and its flipped twin get separate numbers. The test for
// length is written with "!" so that a NaN is refused too.
int builder_t::findPlane(dv n, double d) {
    double len = std::sqrt(dot(n, n));
    if (!(len > 1e-9))
        throw BuildError("a plane has no normal");
    n = scale(n, 1 / len);
    d /= len;
    // Components a rounding error away from 0, 1 or -1 are made exact. The search for missing
    // axial sides, the axial test in buildTree and the search for a fog's top compare normals with
    // ==, and would miss a nearly axial plane otherwise.
    for (double &c : n)
        if (std::fabs(c) < 1e-9)
            c = 0;
        else if (std::fabs(c - 1) < 1e-9)
            c = 1;
        else if (std::fabs(c + 1) < 1e-9)
            c = -1;
    std::array<float, 4> key{float(n[0]), float(n[1]), float(n[2]), float(d)};
    auto it = planeIndex.find(key);
    if (it != planeIndex.end())
        return it->second;
    int index = int(planes.size());
    planes.push_back({{key[0], key[1], key[2]}, key[3]});
    // The double copy is taken from the rounded floats, not from n and d, so that the geometry is
    // cut by the very planes the file will hold.
    dplanes.push_back({{key[0], key[1], key[2]}, key[3]});
    planeIndex[key] = index;
    return index;
}

// Needs the index run() fills first. If a name was declared twice, the later declaration is the
// one found.
int builder_t::shaderOf(const std::string &name, const char *where) {
    auto it = shaderIndex.find(name);
    if (it == shaderIndex.end())
        throw BuildError(std::string(where) + " uses the undeclared shader \"" + name + "\"");
    return it->second;
}

// Turns planes into geometry: each side's square is clipped by the planes of the other sides, and
// what is left is its face. A side that the others cut away entirely keeps an empty winding and
// adds no corners, but it stays in the list. Bounds come from the corners, and the bevels come
// last because they need those bounds.
bbrush_t builder_t::makeBrush(const Brush &in, int entity, int number) {
    std::string where = "brush " + std::to_string(number) + " of entity " + std::to_string(entity);
    bbrush_t b;
    for (const Side &s : in.sides)
        b.sides.push_back({findPlane(toD(s.normal), s.dist), shaderOf(s.shader, where.c_str()), {}, false});
    if (b.sides.empty())
        throw BuildError(where + " has no sides");
    b.shader = b.sides[0].shader;
    b.contents = desc.shaders[b.shader].contents;
    for (size_t i = 0; i < b.sides.size(); i++) {
        winding_t w = baseWinding(dplanes[b.sides[i].planeNum]);
        // Sides that share a plane number don't clip each other, so a plane given twice leaves
        // both sides with the same winding.
        for (size_t j = 0; j < b.sides.size() && !w.empty(); j++)
            if (j != i && b.sides[j].planeNum != b.sides[i].planeNum)
                w = clipBehind(w, dplanes[b.sides[j].planeNum]);
        b.sides[i].w = w;
        b.verts.insert(b.verts.end(), w.begin(), w.end());
    }
    if (b.verts.empty())
        throw BuildError(where + " encloses no space");
    b.mins = b.maxs = b.verts[0];
    for (const dv &v : b.verts)
        for (int k = 0; k < 3; k++) {
            b.mins[k] = std::min(b.mins[k], v[k]);
            b.maxs[k] = std::max(b.maxs[k], v[k]);
        }
    for (int k = 0; k < 3; k++)
        if (b.maxs[k] - b.mins[k] > worldHalfSize)
            throw BuildError(where + " is not closed");
    // Axial sides the brush lacks are added as bevels, so boxes sweeping past a slanted brush
    // stop at its bounds, not before them.
    for (int axis = 0; axis < 3; axis++)
        for (int sign = 0; sign < 2; sign++) {
            dv n{0, 0, 0};
            n[axis] = sign ? 1 : -1;
            bool present = false;
            // Exact comparison works because findPlane has snapped the stored normals. A wedge
            // reaching x = 64 with no side facing +x gets the plane (1, 0, 0) at 64, and lower
            // bounds are negated as in boxRegion. The new side joins b.sides at once, but its
            // normal belongs to this axis and sign alone, so later rounds are not misled.
            for (const bside_t &s : b.sides)
                present |= dplanes[s.planeNum].n == n;
            if (!present)
                b.sides.push_back({findPlane(n, sign ? b.maxs[axis] : -b.mins[axis]), b.shader, {}, true});
        }
    return b;
}

bspDrawVert_t drawVert(const dv &p, const dv &normal) {
    bspDrawVert_t v{};
    int major = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(normal[i]) > std::fabs(normal[major]))
            major = i;
    // Planar projection along the normal's main axis, one texture repeat every 128 units.
    int sAxis = major == 0 ? 1 : 0, tAxis = major == 2 ? 1 : 2;
    for (int i = 0; i < 3; i++) {
        v.xyz[i] = float(p[i]);
        v.normal[i] = float(normal[i]);
    }
    v.st[0] = float(p[sAxis] / 128.0);
    v.st[1] = float(-p[tAxis] / 128.0);
    // Full light as a map stores it: a quarter, the rest left to the two over-bright bits the
    // engine gives a map's light by default.
    v.color[0] = v.color[1] = v.color[2] = 64;
    v.color[3] = 255;
    return v;
}

// A positive epsilon also accepts points just outside the brush, a negative one demands that they
// lie deeper than that behind each side. Bevels are tested too, which changes nothing for points
// of the brush, as they lie on its bounds.
bool builder_t::inside(const bbrush_t &b, const dv &p, double epsilon) const {
    for (const bside_t &s : b.sides)
        if (dot(dplanes[s.planeNum].n, p) - dplanes[s.planeNum].d > epsilon)
            return false;
    return true;
}

// Makes one surface for each drawn side. Whether a side is drawn depends on its own shader, while
// the fog rule depends on the brush's shader, so a fog brush keeps just its top face even if its
// sides use other drawn shaders.
void builder_t::addFaces(const bbrush_t &b) {
    for (const bside_t &s : b.sides) {
        if (s.bevel || s.w.empty() || !desc.shaders[s.shader].draw)
            continue;
        // A fog volume's only face is the side it is seen through (its top), in its own fog.
        if (desc.shaders[b.shader].fog && !(dplanes[s.planeNum].n == dv{0, 0, 1}))
            continue;
        bsurface_t surf;
        surf.shader = s.shader;
        surf.type = MST_PLANAR;
        surf.normal = dplanes[s.planeNum].n;
        for (const dv &p : s.w)
            surf.verts.push_back(drawVert(p, surf.normal));
        // A fan from the first corner, which works because the winding is convex: four corners
        // give the triangles 0 1 2 and 0 2 3, in the winding's own clockwise order.
        for (size_t i = 1; i + 1 < s.w.size(); i++)
            surf.indexes.insert(surf.indexes.end(), {0, int32_t(i), int32_t(i + 1)});
        surf.hull = s.w;
        surfaces.push_back(surf);
    }
}

// Joins the quads into one surface and shares corners whose coordinates are exactly equal. Two
// quads with a common edge give six vertices and twelve indexes. A shared corner keeps the normal
// and texture position it got from the first quad that used it.
void builder_t::addSoup(const Soup &soup, int entity) {
    const std::string where = "a soup of entity " + std::to_string(entity);
    if (soup.quads.empty())
        throw BuildError(where + " has no quads");
    bsurface_t surf;
    surf.shader = shaderOf(soup.shader, where.c_str());
    surf.type = MST_TRIANGLE_SOUP;
    std::vector<dv> corners;
    for (const std::array<vec3, 4> &q : soup.quads) {
        int32_t at[4];
        // The normal comes from the first three corners alone. For (0,0,0), (0,64,0), (64,64,0)
        // the cross product is (0, 0, -4096), and the negative scale turns it into (0, 0, 1), up
        // towards the viewer who sees the corners clockwise.
        const dv n0 = cross(sub(toD(q[1]), toD(q[0])), sub(toD(q[2]), toD(q[0])));
        const double len = std::sqrt(dot(n0, n0));
        if (len < 1e-9)
            throw BuildError(where + " has a quad without area");
        const dv n = scale(n0, -1 / len);   // faces seen clockwise, as a brush's faces are
        if (corners.empty())
            surf.normal = n;
        for (int k = 0; k < 4; k++) {
            const dv p = toD(q[k]);
            const auto found = std::find(corners.begin(), corners.end(), p);
            // When the corner is new, found is the end of the list, so this is already the index
            // it gets when pushed. Corners and vertices are pushed together and must stay in step.
            at[k] = int32_t(found - corners.begin());
            if (found == corners.end()) {
                corners.push_back(p);
                surf.verts.push_back(drawVert(p, n));
            }
        }
        surf.indexes.insert(surf.indexes.end(), {at[0], at[1], at[2], at[0], at[2], at[3]});
    }
    surf.hull = corners;
    surfaces.push_back(surf);
}

// A flare is written as a compiler writes one: no vertices, its point in the lightmap origin,
// its colour in the first lightmap axis and its direction in the normal.
void builder_t::addFlare(const Flare &flare) {
    bsurface_t surf;
    surf.shader = shaderOf(flare.shader, "a flare");
    surf.type = MST_FLARE;
    surf.origin = toD(flare.origin);
    surf.color = toD(flare.color);
    surf.normal = toD(flare.normal);
    // The single point is enough to sort the flare into leaves and to test it against the fog
    // brushes.
    surf.hull = {surf.origin};
    surfaces.push_back(surf);
}

// Stores the control points row by row with no indexes. The hull is the control points themselves:
// a Bezier curve never leaves the convex hull of its points, so leaves chosen by them miss no part
// of the curve.
void builder_t::addPatch(const Patch &p, int entity) {
    std::string where = "a patch of entity " + std::to_string(entity);
    if (p.width < 3 || p.height < 3 || !(p.width & 1) || !(p.height & 1) || p.width > 129 || p.height > 129)
        throw BuildError(where + " needs an odd number of control points, 3 to 129, each way");
    if (p.points.size() != size_t(p.width) * p.height)
        throw BuildError(where + " has the wrong number of control points");
    bsurface_t surf;
    surf.shader = shaderOf(p.shader, where.c_str());
    surf.type = MST_PATCH;
    surf.patchWidth = p.width;
    surf.patchHeight = p.height;
    for (int row = 0; row < p.height; row++)
        for (int col = 0; col < p.width; col++) {
            // Clamping repeats the border points, so the normal at an edge is taken from the one
            // neighbour there is, and inside the grid from the neighbours on both sides.
            auto at = [&](int c, int r) { return toD(p.points[std::clamp(r, 0, p.height - 1) * p.width + std::clamp(c, 0, p.width - 1)]); };
            dv n = cross(sub(at(col + 1, row), at(col - 1, row)), sub(at(col, row + 1), at(col, row - 1)));
            double len = std::sqrt(dot(n, n));
            // Control points that fall together or in a line span no plane, so there is no
            // direction to normalise; such a vertex gets a normal pointing up.
            n = len > 1e-9 ? scale(n, 1 / len) : dv{0, 0, 1};
            surf.verts.push_back(drawVert(at(col, row), n));
            surf.hull.push_back(at(col, row));
        }
    surfaces.push_back(surf);
}

// Closes a branch of the tree and returns the leaf as a child number: leaf 0 is -1, leaf 1 is -2,
// so negative children are leaves and the others nodes. When complete is false, planes still cut
// the region, so the brushes passed down are all kept, inside or not, and none is lost to the
// leaf.
int builder_t::makeLeaf(const region_t &region, const std::vector<int> &brushList, const std::vector<int> &surfList,
                        bool complete) {
    std::vector<dv> verts = region.vertices();
    bspLeaf_t leaf{};
    int contents = 0;
    int first = int(leafBrushes.size());
    for (int bi : brushList) {
        const bbrush_t &b = brushes[bi];
        bool inside = !verts.empty();
        // The region is inside a brush when none of its corners is in front of any side. Both are
        // convex, so the corners decide for the whole region. A region without corners counts as
        // outside.
        for (const bside_t &s : b.sides)
            inside = inside && !(classify(verts, dplanes[s.planeNum]) & SIDE_FRONT);
        if (inside)
            contents |= b.contents;
        // A finished leaf lies wholly inside or wholly outside each brush; only the ones it is
        // inside belong to it.
        if (inside || !complete)
            leafBrushes.push_back(bi);
    }
    leaf.firstLeafBrush = first;
    leaf.numLeafBrushes = int(leafBrushes.size()) - first;
    leaf.firstLeafSurface = int(leafSurfaces.size());
    leafSurfaces.insert(leafSurfaces.end(), surfList.begin(), surfList.end());
    leaf.numLeafSurfaces = int(surfList.size());
    dv mins{0, 0, 0}, maxs{0, 0, 0}, centre{0, 0, 0};
    if (!verts.empty()) {
        mins = maxs = verts[0];
        for (const dv &v : verts) {
            centre = add(centre, v);
            for (int k = 0; k < 3; k++) {
                mins[k] = std::min(mins[k], v[k]);
                maxs[k] = std::max(maxs[k], v[k]);
            }
        }
        centre = scale(centre, 1.0 / verts.size());
    }
    for (int k = 0; k < 3; k++) {
        // Bounds are rounded outwards, so the whole-number box still encloses the region: -0.5
        // becomes -1 and 10.2 becomes 11.
        leaf.mins[k] = int32_t(std::floor(mins[k]));
        leaf.maxs[k] = int32_t(std::ceil(maxs[k]));
    }
    if (contents & 1) {   // opaque: inside a solid brush
        leaf.cluster = -1;
        leaf.area = -1;
    } else if (desc.zones.empty()) {
        leaf.cluster = 0;
        leaf.area = 0;
    } else {
        // A leaf outside the zones stays at -1 for both, like a solid one. Zone planes have
        // already split the tree, so in a finished leaf the centre speaks for the whole leaf.
        // Where zones overlap, the first in the description wins.
        leaf.cluster = -1;
        leaf.area = -1;
        for (const Zone &z : desc.zones) {
            bool in = true;
            for (int k = 0; k < 3; k++)
                in = in && centre[k] >= z.mins[k] && centre[k] <= z.maxs[k];
            if (in) {
                leaf.cluster = z.cluster;
                leaf.area = z.area;
                break;
            }
        }
    }
    leafs.push_back(leaf);
    return -int(leafs.size());
}

// Splits the region by one plane and recurses into both halves, returning a node index, or
// makeLeaf's negative number when no plane cuts the region any more. A plane once used no longer
// cuts the halves, so the candidates run out. Planes must not be added while this runs: the seen
// table is sized from dplanes, and split refers into it.
int builder_t::buildTree(const region_t &region, const std::vector<int> &brushList, const std::vector<int> &surfList,
                         int depth) {
    std::vector<dv> verts = region.vertices();
    // Candidates: the planes of the brushes here and the zone planes, those that cut the region.
    std::vector<int> candidates;
    std::vector<char> seen(dplanes.size(), 0);
    auto consider = [&](int planeNum) {
        if (seen[planeNum])
            return;
        seen[planeNum] = 1;
        // A plane that merely touches the region, or misses it, would leave one half empty, so
        // only those with corners on both sides qualify.
        if (classify(verts, dplanes[planeNum]) == SIDE_BOTH)
            candidates.push_back(planeNum);
    };
    for (int z : zonePlanes)
        consider(z);
    for (int bi : brushList)
        for (const bside_t &s : brushes[bi].sides)
            consider(s.planeNum);
    if (candidates.empty() || depth >= maxTreeDepth)
        return makeLeaf(region, brushList, surfList, candidates.empty());

    // Fewest brushes cut in two, then the most even split, axial planes first; with many
    // candidates only a spread sample of them is weighed.
    size_t stride = std::max<size_t>(1, candidates.size() / 48);
    int best = -1;
    double bestScore = 1e300;
    for (size_t c = 0; c < candidates.size(); c += stride) {
        const plane_t &p = dplanes[candidates[c]];
        int front = 0, back = 0, both = 0;
        for (int bi : brushList) {
            side_t s = classify(brushes[bi].verts, p);
            if (s == SIDE_BOTH)
                both++;
            else if (s == SIDE_FRONT)
                front++;
            else
                back++;
        }
        bool axial = std::fabs(p.n[0]) == 1 || std::fabs(p.n[1]) == 1 || std::fabs(p.n[2]) == 1;
        // Lower is better. An axial plane that cuts one brush and leaves three in front and one
        // behind scores 5 + 2 = 7, and beats a slanted one that cuts none and splits evenly at 10.
        // On a tie the earlier candidate stays, and zone planes come first.
        double score = both * 5.0 + std::abs(front - back) + (axial ? 0 : 10);
        if (score < bestScore) {
            bestScore = score;
            best = candidates[c];
        }
    }
    const plane_t &split = dplanes[best];
    region_t front, back;
    splitRegion(region, split, front, back);
    std::vector<int> frontBrushes, backBrushes, frontSurfs, backSurfs;
    for (int bi : brushList) {
        side_t s = classify(brushes[bi].verts, split);
        if (s & SIDE_FRONT)
            frontBrushes.push_back(bi);
        // A brush that the plane cuts goes to both halves, so each leaf below can still test
        // itself against it.
        if (s & SIDE_BACK || s == SIDE_ON)
            backBrushes.push_back(bi);
    }
    for (int si : surfList) {
        side_t s = classify(surfaces[si].hull, split);
        // A face lying in the split plane goes to both halves. The brush it belongs to is on one
        // side and the open space on the other, and the leaf on the open side has to list the
        // face.
        if (s & SIDE_FRONT || s == SIDE_ON)
            frontSurfs.push_back(si);
        if (s & SIDE_BACK || s == SIDE_ON)
            backSurfs.push_back(si);
    }
    // The slot is taken before the children are built, so the root is node 0 and a parent comes
    // before its children. The recursion can move the array, so the node is filled in afterwards,
    // through its index, and no reference is held across the calls.
    int index = int(nodes.size());
    nodes.push_back(bspNode_t{});
    int frontChild = buildTree(front, frontBrushes, frontSurfs, depth + 1);
    int backChild = buildTree(back, backBrushes, backSurfs, depth + 1);
    bspNode_t &node = nodes[index];
    node.planeNum = best;
    node.children[0] = frontChild;
    node.children[1] = backChild;
    std::vector<dv> all = verts;
    for (int k = 0; k < 3; k++) {
        double lo = all.empty() ? 0 : all[0][k], hi = lo;
        for (const dv &v : all) {
            lo = std::min(lo, v[k]);
            hi = std::max(hi, v[k]);
        }
        node.mins[k] = int32_t(std::floor(lo));
        node.maxs[k] = int32_t(std::ceil(hi));
    }
    return index;
}

// Pads the file to a multiple of 4 and adds the data, noting offset and length in bytes in the
// caller's header. After 10 bytes the lump starts at 12, and the two bytes of padding belong to no
// lump. The file must already hold room for the header, as the offsets count from its start.
template <class T> void appendLump(std::vector<uint8_t> &file, bspHeader_t &header, int lump, const T *data, size_t count) {
    while (file.size() % 4)
        file.push_back(0);
    header.lumps[lump].fileofs = int32_t(file.size());
    header.lumps[lump].filelen = int32_t(count * sizeof(T));
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(data);
    file.insert(file.end(), bytes, bytes + count * sizeof(T));
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

// The order matters: shader names are indexed first, then entities become brushes, surfaces and
// models, then zones add the last planes, and only then is the tree built. Visibility, fog and
// light grid follow, and the lumps are written last. Broken rules in the description end the run
// with a BuildError.
std::vector<uint8_t> builder_t::run() {
    for (size_t i = 0; i < desc.shaders.size(); i++) {
        // The limit leaves room for the terminating zero in the 64-character name fields, into
        // which the names are copied without one.
        if (desc.shaders[i].name.empty() || desc.shaders[i].name.size() >= 64)
            throw BuildError("shader name \"" + desc.shaders[i].name + "\" must have 1 to 63 characters");
        shaderIndex[desc.shaders[i].name] = int(i);
    }
    // A copy, because inline models get a "model" key added below and the description is const.
    std::vector<Entity> entities = desc.entities;
    auto classname = [](const Entity &e) {
        for (const auto &kv : e.keys)
            if (kv.first == "classname")
                return kv.second;
        return std::string();
    };
    if (entities.empty() || classname(entities[0]) != "worldspawn")
        throw BuildError("the first entity must be the worldspawn");

    // Model 0 is the world; every other entity with brushes or patches becomes an inline model.
    std::vector<bspModel_t> models;
    std::vector<bspBrush_t> outBrushes;
    std::vector<bspBrushSide_t> outSides;
    std::string entityText;
    int worldSurfaces = 0;
    for (size_t e = 0; e < entities.size(); e++) {
        Entity &ent = entities[e];
        if (e != 0 && !ent.flares.empty())
            throw BuildError("entity " + std::to_string(e) + " has a flare; only the world has flares");
        bool isModel = e == 0 || !ent.brushes.empty() || !ent.patches.empty() || !ent.soups.empty();
        if (isModel) {
            bspModel_t m{};
            // A model is a consecutive range of brushes and surfaces. The world comes first, so
            // its ranges start at 0, and the loops over the world's brushes and surfaces below
            // count on that.
            m.firstBrush = int(brushes.size());
            m.firstSurface = int(surfaces.size());
            dv mins{1e30, 1e30, 1e30}, maxs{-1e30, -1e30, -1e30};
            auto grow = [&](const dv &v) {
                for (int k = 0; k < 3; k++) {
                    mins[k] = std::min(mins[k], v[k]);
                    maxs[k] = std::max(maxs[k], v[k]);
                }
            };
            for (size_t b = 0; b < ent.brushes.size(); b++) {
                brushes.push_back(makeBrush(ent.brushes[b], int(e), int(b)));
                grow(brushes.back().mins);
                grow(brushes.back().maxs);
            }
            for (int b = m.firstBrush; b < int(brushes.size()); b++)
                addFaces(brushes[b]);
            for (const Patch &p : ent.patches) {
                addPatch(p, int(e));
                for (const dv &v : surfaces.back().hull)
                    grow(v);
            }
            for (const Soup &soup : ent.soups) {
                addSoup(soup, int(e));
                for (const dv &v : surfaces.back().hull)
                    grow(v);
            }
            // Flares don't grow the model's bounds, though as world surfaces they do grow the box
            // the tree is built in.
            for (const Flare &flare : ent.flares)
                addFlare(flare);
            m.numBrushes = int(brushes.size()) - m.firstBrush;
            m.numSurfaces = int(surfaces.size()) - m.firstSurface;
            // Still the starting values, so nothing has grown the bounds: an empty world gets a
            // box of zeros instead of 1e30.
            if (mins[0] > maxs[0])
                mins = maxs = dv{0, 0, 0};
            for (int k = 0; k < 3; k++) {
                m.mins[k] = float(mins[k]);
                m.maxs[k] = float(maxs[k]);
            }
            if (e == 0)
                worldSurfaces = m.numSurfaces;
            else {
                bool hasModelKey = false;
                for (const auto &kv : ent.keys)
                    hasModelKey |= kv.first == "model";
                // The model is pushed only afterwards, so the size is already its number: the
                // first inline model is "*1". An entity that brings its own "model" key keeps it.
                if (!hasModelKey)
                    ent.keys.emplace_back("model", "*" + std::to_string(models.size()));
            }
            models.push_back(m);
        }
        entityText += "{\n";
        for (const auto &kv : ent.keys)
            entityText += quoted(kv.first) + " " + quoted(kv.second) + "\n";
        entityText += "}\n";
    }
    for (const bbrush_t &b : brushes) {
        // The first side is taken before the sides are added. Bevels are written like other sides,
        // so a side's position in b.sides is also its position in the file's range.
        outBrushes.push_back({int32_t(outSides.size()), int32_t(b.sides.size()), b.shader});
        for (const bside_t &s : b.sides)
            outSides.push_back({s.planeNum, s.shader});
    }

    // The world's tree covers every brush, surface and zone.
    dv mins{-1024, -1024, -1024}, maxs{1024, 1024, 1024};
    bool any = false;
    auto grow = [&](const dv &v) {
        if (!any) {
            mins = maxs = v;
            any = true;
        }
        for (int k = 0; k < 3; k++) {
            mins[k] = std::min(mins[k], v[k]);
            maxs[k] = std::max(maxs[k], v[k]);
        }
    };
    std::vector<int> worldBrushes, worldSurfs;
    // Only brushes of model 0 enter the tree. Those of inline models are written too, but are
    // reached through their model's range.
    for (int b = 0; b < models[0].numBrushes; b++) {
        worldBrushes.push_back(b);
        grow(brushes[b].mins);
        grow(brushes[b].maxs);
    }
    for (int s = 0; s < worldSurfaces; s++) {
        worldSurfs.push_back(s);
        for (const dv &v : surfaces[s].hull)
            grow(v);
    }
    int maxCluster = 0;
    for (const Zone &z : desc.zones) {
        if (z.cluster < 0 || z.area < 0 || z.cluster >= 4096 || z.area >= 256)
            throw BuildError("a zone needs a cluster of 0 to 4095 and an area of 0 to 255");
        maxCluster = std::max(maxCluster, z.cluster);
        grow(toD(z.mins));
        grow(toD(z.maxs));
        for (int axis = 0; axis < 3; axis++) {
            dv n{0, 0, 0};
            n[axis] = 1;
            zonePlanes.push_back(findPlane(n, z.maxs[axis]));
            // A zone from x = 0 to 512 adds the planes (1, 0, 0) at 512 and (-1, 0, 0) at 0, both
            // facing out of it like a brush's sides.
            zonePlanes.push_back(findPlane(scale(n, -1), -z.mins[axis]));
        }
    }
    for (int k = 0; k < 3; k++) {
        // The margin keeps the outermost brush and zone planes inside the box. A plane lying on
        // the box's own side would not cut it, and no open leaf would be left around the map.
        mins[k] -= 64;
        maxs[k] += 64;
    }
    buildTree(boxRegion(mins, maxs), worldBrushes, worldSurfs, 0);
    if (nodes.empty() && leafs.size() > 1)
        throw BuildError("internal: a tree of leaves without nodes");

    // Visibility: every cluster sees every other but the hidden pairs.
    int numClusters = maxCluster + 1, rowBytes = (numClusters + 7) / 8;
    std::vector<uint8_t> vis(8 + size_t(numClusters) * rowBytes, 0);
    memcpy(vis.data(), &numClusters, 4);
    memcpy(vis.data() + 4, &rowBytes, 4);
    for (int c = 0; c < numClusters; c++)
        for (int o = 0; o < numClusters; o++)
            vis[8 + size_t(c) * rowBytes + o / 8] |= uint8_t(1 << (o & 7));
    for (const auto &h : desc.hidden) {
        if (h.first < 0 || h.second < 0 || h.first >= numClusters || h.second >= numClusters || h.first == h.second)
            throw BuildError("a hidden pair names a cluster no zone has");
        // Hiding works both ways, so the bit is cleared in both rows. Pairing a cluster with
        // itself is refused above, so each cluster goes on seeing itself.
        vis[8 + size_t(h.first) * rowBytes + h.second / 8] &= uint8_t(~(1 << (h.second & 7)));
        vis[8 + size_t(h.second) * rowBytes + h.first / 8] &= uint8_t(~(1 << (h.first & 7)));
    }

    std::vector<bspShader_t> shaders(desc.shaders.size());
    for (size_t i = 0; i < desc.shaders.size(); i++) {
        memset(&shaders[i], 0, sizeof(bspShader_t));
        memcpy(shaders[i].shader, desc.shaders[i].name.data(), desc.shaders[i].name.size());
        shaders[i].surfaceFlags = desc.shaders[i].surfaceFlags;
        shaders[i].contentFlags = desc.shaders[i].contents;
    }
    // Fog volumes: the world's brushes of a fog shader, seen through their top side when they have
    // one. A surface is in the fog when its middle or a corner lies in the brush, or it crosses it.
    std::vector<bspFog_t> fogs;
    std::vector<int> fogBrushes;
    for (int b = 0; b < models[0].numBrushes; b++) {
        if (!desc.shaders[brushes[b].shader].fog)
            continue;
        bspFog_t fog{};
        const std::string &name = desc.shaders[brushes[b].shader].name;
        memcpy(fog.shader, name.data(), name.size());
        fog.brushNum = b;
        fog.visibleSide = -1;
        for (size_t i = 0; i < brushes[b].sides.size(); i++)
            if (dplanes[brushes[b].sides[i].planeNum].n == dv{0, 0, 1})
                fog.visibleSide = int32_t(i);
        fogs.push_back(fog);
        fogBrushes.push_back(b);
    }
    // Returns the position in the fog list, or -1 for none; the first fog that matches wins. The
    // middle may lie a little outside the brush, but a corner has to lie properly inside, so a
    // face that only touches the volume with its corners is not fogged by them.
    auto fogOf = [&](const bsurface_t &s) {
        if (s.hull.empty())
            return -1;
        dv middle{0, 0, 0};
        for (const dv &p : s.hull)
            middle = add(middle, scale(p, 1.0 / double(s.hull.size())));
        for (size_t f = 0; f < fogBrushes.size(); f++) {
            const bbrush_t &b = brushes[fogBrushes[f]];
            bool in = inside(b, middle, 0.01);
            for (const dv &p : s.hull)
                in = in || inside(b, p, -0.01);
            // A face that crosses the volume without a corner in it (a floor under a pool of
            // mist) is in it too: the part of it inside the brush has an area.
            if (!in) {
                winding_t w = s.hull;
                for (const bside_t &side : b.sides)
                    w = clipBehind(w, dplanes[side.planeNum]);
                dv twiceArea{0, 0, 0};
                for (size_t i = 2; i < w.size(); i++)
                    twiceArea = add(twiceArea, cross(sub(w[i - 1], w[0]), sub(w[i], w[0])));
                in = dot(twiceArea, twiceArea) > 4.0;   // more than a unit square
            }
            if (in)
                return int(f);
        }
        return -1;
    };

    // The light grid: the engine places its points from the world's bounds and the grid size.
    std::vector<uint8_t> lightGrid;
    if (!desc.lights.empty()) {
        double size[3] = {64, 64, 128};
        for (const auto &kv : entities[0].keys)
            if (kv.first == "gridsize") {
                double g[3];
                if (sscanf(kv.second.c_str(), "%lf %lf %lf", &g[0], &g[1], &g[2]) != 3 || !(g[0] > 0 && g[1] > 0 && g[2] > 0))
                    throw BuildError("the worldspawn's gridsize needs three positive numbers");
                std::copy(g, g + 3, size);
            }
        double origin[3];
        int count[3];
        for (int k = 0; k < 3; k++) {
            // Points sit on whole multiples of the grid size within the world model's bounds, not
            // within the wider box of the tree. With size 64 and bounds -100 to 200, the origin is
            // -64, the top is 192 and the count is 256 / 64 + 1 = 5.
            origin[k] = size[k] * std::ceil(models[0].mins[k] / size[k]);
            const double top = size[k] * std::floor(models[0].maxs[k] / size[k]);
            count[k] = int(std::floor((top - origin[k]) / size[k])) + 1;
            if (count[k] < 1 || count[k] > 4096)
                throw BuildError("the world's bounds hold no light grid");
        }
        // Multiplied in 64 bits, since three counts of up to 4096 can reach 2 to the 36th, far
        // beyond an int.
        if (int64_t(count[0]) * count[1] * count[2] > (1 << 22))
            throw BuildError("the light grid is too large");
        // x runs fastest and z slowest, 8 bytes a point. That order is the only record of where a
        // point lies, so points outside the light volumes are written too, as zeros.
        for (int z = 0; z < count[2]; z++)
            for (int y = 0; y < count[1]; y++)
                for (int x = 0; x < count[0]; x++) {
                    const dv p{origin[0] + x * size[0], origin[1] + y * size[1], origin[2] + z * size[2]};
                    uint8_t point[8] = {0, 0, 0, 0, 0, 0, 0, 0};
                    for (const LightVolume &v : desc.lights) {
                        bool in = true;
                        for (int k = 0; k < 3; k++)
                            in = in && p[k] >= v.mins[k] && p[k] <= v.maxs[k];
                        if (!in)
                            continue;
                        // The ambient colour comes first, the directed colour from byte 3, and the
                        // two angles fill bytes 6 and 7. The first volume that holds the point
                        // decides; later ones are not mixed in.
                        std::copy(v.ambient.begin(), v.ambient.end(), point);
                        std::copy(v.directed.begin(), v.directed.end(), point + 3);
                        // The direction as two angles, 256 to the turn: down from +z, then round it.
                        dv d = toD(v.direction);
                        const double length = std::sqrt(dot(d, d));
                        d = length > 0 ? scale(d, 1 / length) : dv{0, 0, 1};
                        const double turn = 2 * M_PI;
                        // The clamp guards acos against a component that rounding has pushed just
                        // past 1, which would give NaN. The direction (0, 1, 0) is a quarter turn
                        // down and a quarter turn round, so both bytes are 64.
                        const double down = std::acos(std::clamp(d[2], -1.0, 1.0)), round = std::atan2(d[1], d[0]);
                        point[6] = uint8_t(int(std::lround(down / turn * 256)) & 255);
                        // atan2 gives minus to plus half a turn, so negatives are raised by a full
                        // one. An angle just short of a full turn can round to 256, which the mask
                        // brings back to 0.
                        point[7] = uint8_t(int(std::lround((round < 0 ? round + turn : round) / turn * 256)) & 255);
                        break;
                    }
                    lightGrid.insert(lightGrid.end(), point, point + 8);
                }
    }

    std::vector<bspSurface_t> outSurfaces;
    std::vector<bspDrawVert_t> verts;
    std::vector<int32_t> indexes;
    // Surfaces are written in the order they were collected, because the models' ranges and the
    // leaves' surface lists already hold their numbers.
    for (const bsurface_t &s : surfaces) {
        bspSurface_t o{};
        o.shaderNum = s.shader;
        o.fogNum = fogOf(s);
        o.surfaceType = s.type;
        o.firstVert = int32_t(verts.size());
        o.numVerts = int32_t(s.verts.size());
        o.firstIndex = int32_t(indexes.size());
        o.numIndexes = int32_t(s.indexes.size());
        o.lightmapNum = -1;
        for (int k = 0; k < 3; k++) {
            // Origin and colour are zero except for a flare. A patch keeps the default normal (0,
            // 0, 1) here, its real normals being in its vertices.
            o.lightmapOrigin[k] = float(s.origin[k]);
            o.lightmapVecs[0][k] = float(s.color[k]);
            o.lightmapVecs[2][k] = float(s.normal[k]);
        }
        o.patchWidth = s.patchWidth;
        o.patchHeight = s.patchHeight;
        verts.insert(verts.end(), s.verts.begin(), s.verts.end());
        indexes.insert(indexes.end(), s.indexes.begin(), s.indexes.end());
        outSurfaces.push_back(o);
    }

    // Room for the header is kept at the front and filled at the very end, once the lumps have set
    // their offsets and lengths.
    std::vector<uint8_t> file(sizeof(bspHeader_t), 0);
    bspHeader_t header{};
    header.ident = BSP_IDENT;
    header.version = BSP_VERSION;
    std::string text = entityText;
    // One more than the text's size, so that its terminating zero is in the lump.
    appendLump(file, header, LUMP_ENTITIES, text.c_str(), text.size() + 1);
    appendLump(file, header, LUMP_SHADERS, shaders.data(), shaders.size());
    appendLump(file, header, LUMP_PLANES, planes.data(), planes.size());
    appendLump(file, header, LUMP_NODES, nodes.data(), nodes.size());
    appendLump(file, header, LUMP_LEAFS, leafs.data(), leafs.size());
    appendLump(file, header, LUMP_LEAFSURFACES, leafSurfaces.data(), leafSurfaces.size());
    appendLump(file, header, LUMP_LEAFBRUSHES, leafBrushes.data(), leafBrushes.size());
    appendLump(file, header, LUMP_MODELS, models.data(), models.size());
    appendLump(file, header, LUMP_BRUSHES, outBrushes.data(), outBrushes.size());
    appendLump(file, header, LUMP_BRUSHSIDES, outSides.data(), outSides.size());
    appendLump(file, header, LUMP_DRAWVERTS, verts.data(), verts.size());
    appendLump(file, header, LUMP_DRAWINDEXES, indexes.data(), indexes.size());
    appendLump(file, header, LUMP_FOGS, fogs.data(), fogs.size());
    appendLump(file, header, LUMP_SURFACES, outSurfaces.data(), outSurfaces.size());
    appendLump(file, header, LUMP_LIGHTMAPS, static_cast<const uint8_t *>(nullptr), 0);
    appendLump(file, header, LUMP_LIGHTGRID, lightGrid.data(), lightGrid.size());
    appendLump(file, header, LUMP_VISIBILITY, vis.data(), vis.size());
    memcpy(file.data(), &header, sizeof(header));
    return file;
}

} // namespace

// Makes six sides facing outwards, lower before upper on each axis. For a box from 16 to 80 along
// x these are normal -1 at -16 and normal +1 at 80. The corners aren't checked here: if they are
// clearly the wrong way round, the sides clip each other away and makeBrush refuses the brush.
Brush BoxBrush(const vec3 &mins, const vec3 &maxs, const std::string &shader) {
    Brush b;
    for (int axis = 0; axis < 3; axis++)
        for (int sign = 0; sign < 2; sign++) {
            Side s{{0, 0, 0}, 0, shader};
            s.normal[axis] = sign ? 1.0f : -1.0f;
            s.dist = sign ? maxs[axis] : -mins[axis];
            b.sides.push_back(s);
        }
    return b;
}

std::vector<uint8_t> BuildMap(const Description &description) { return builder_t(description).run(); }

} // namespace mapbuild
