// The table of normal directions, laid out once on a spiral over the sphere: equal steps in
// height and a golden-angle turn between neighbours give every direction about the same area.
#include "shared/q_normals.h"

#include <cmath>
#include <numbers>

namespace {

struct normalTable_t {
    vec3_t dir[NUM_NORMAL_DIRECTIONS];
    normalTable_t() {
        const double goldenAngle = std::numbers::pi * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < NUM_NORMAL_DIRECTIONS; i++) {
            const double z = 1.0 - 2.0 * (i + 0.5) / NUM_NORMAL_DIRECTIONS;
            const double r = std::sqrt(1.0 - z * z);
            const double a = goldenAngle * i;
            VectorSet(dir[i], float(r * std::cos(a)), float(r * std::sin(a)), float(z));
        }
    }
};

const normalTable_t &Table() {
    static const normalTable_t table;
    return table;
}

} // namespace

void Vec3_FromNormalIndex(int index, vec3_t out) {
    // The index comes from an entity's state; one past the table names no direction.
    if (index < 0 || index >= NUM_NORMAL_DIRECTIONS) {
        VectorSet(out, 0, 0, 1);
        return;
    }
    VectorCopy(Table().dir[index], out);
}

int Vec3_ToNormalIndex(const vec3_t normal) {
    const normalTable_t &t = Table();
    int best = 0;
    float bestDot = DotProduct(t.dir[0], normal);
    for (int i = 1; i < NUM_NORMAL_DIRECTIONS; i++) {
        const float dot = DotProduct(t.dir[i], normal);
        if (dot > bestDot) {
            bestDot = dot;
            best = i;
        }
    }
    return best;
}
