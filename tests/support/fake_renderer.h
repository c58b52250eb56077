// tests/support/fake_renderer.h — a recording renderer: a render_export_t whose every slot writes
// one line "Slot(arguments)" and keeps the records it was handed, and whose registrations and
// queries answer with the values set here. Put `exports` into the host's table to use it.
#pragma once
#include "tests/support/fake_calls.h"
#include "renderer/tr_public.h"

#include <string>
#include <vector>

class FakeRenderer {
public:
    FakeRenderer();    // becomes the current renderer
    ~FakeRenderer();

    render_export_t exports;   // every slot set except RE_LiveResize, as the real renderer

    FakeCalls calls;            // one line per call, in order
    std::vector<renderRefEntity> entities;     // the records RE_AddRefEntityToScene received
    std::vector<int> entityShaderTimeFlags;
    std::vector<sceneView_t> views;            // the records R_RenderScene received

    // Answers.
    int modelHandle = 11, skinHandle = 12, shaderHandle = 13, shaderNoMipHandle = 14;
    int fragmentCount = 2;
    int tagResult = 1;
    int thumbnailResult = 1;
    vec3_t boundsMins = {-1, -2, -3}, boundsMaxs = {4, 5, 6};
    vec3_t lightAmbient = {10, 20, 30};

    std::string Calls() const;   // all lines joined by "\n"

    static FakeRenderer *current;
};

// A vector or colour as the fake writes it: "(x y z)" or "null".
std::string FakeVector(const float *v, int count = 3);
