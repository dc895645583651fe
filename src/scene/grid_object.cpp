// The background grid and the logo button.
#include "scene/grid_object.h"

void DemonModeButton::OnInitialize() {}

void DemonModeButton::Process(float dt) {}

void DemonModeButton::Render() {}

void DemonModeButton::UpdateEnabled() {}

void GridObject::OnInitialize() {}

void GridObject::Update(float dt) {}

void GridObject::Render() {}

koMath::Vector GridObject::GetViewRect() {
    return {};
}
