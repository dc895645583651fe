// Coil spring drawing.
#include "scene/spring_object.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/shaders.h"
#include "scene/static_object.h"

// Rebuilds the coil from the current fields on each call, so a change of length or radius shows at
// the next draw. The geometry must lie between StartShape and EndShape, because the range EndShape
// returns is what the draw call uses.
void SpringObject::Render() {
    GeometryGenerator* geometry = app->GetGeometryGenerator();
    Shaders* shaders = &app->shaders;
    SpringDescription spring{};
    spring.frontColor = ShadeColor(app, Shade);
    spring.backColor = app->GetColor(1);
    spring.length = Length;
    spring.coilCount = CoilCount;
    spring.radius = CoilRadius;
    geometry->StartShape();
    geometry->GenerateSpring(spring);
    const ShapeRange shape = geometry->EndShape();

    const uint64_t stage = IsScreenSpace() ? shaders->GetUiStageFlags() : shaders->GetMainStageFlags();
    shaders->SetObjectTransform(transform.GetWorldMatrix());
    // White here leaves the spring description to supply the colours; this call brings in only the
    // opacity.
    shaders->SetBaseColor(1.0f, 1.0f, 1.0f, GetEffectiveOpacity());
    shaders->SetModeC(1.0f);
    const int32_t layer = (parent != nullptr ? parent->GetEffectiveLayer() : 0) + Layer + LayerOffset;
    app->DrawModelWithStage(shape.firstIndex, shape.baseVertex, shape.indexCount, layer, stage);
}
