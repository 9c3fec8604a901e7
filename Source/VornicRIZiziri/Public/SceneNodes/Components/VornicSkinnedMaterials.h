// What the two skinned mesh components of rigged nodes share: showing a scene render-state material
// on every slot while keeping the component's own materials aside, and the custom-depth stencil that
// joins the highlight outline.
#pragma once

#include "CoreMinimal.h"
#include "Settings/VornicRenderInfo.h"

class UMaterialInterface;
class UMeshComponent;
class UPrimitiveComponent;

namespace VornicSkinnedMaterials
{
	// With a material for State: the own override materials are saved once (bSaved set) and every
	// slot, at least one, shows it. Without one: saved materials come back and bSaved clears; true
	// when they did (the caller refreshes what depends on its materials).
	bool SetRenderState(UMeshComponent* Component, TArray<UMaterialInterface*>& Saved, bool& bSaved, EVornicSceneRenderState State);
	// While the own materials are saved, a new slot material joins them (the list grows; a negative
	// slot is ignored) and true is returned: it shows when the render state clears.
	bool StoreWhileSaved(TArray<UMaterialInterface*>& Saved, bool bSaved, int32 Index, UMaterialInterface* Material);
	// Custom depth and stencil, nothing when both are as asked; stencils 1 to 90 join the outline.
	void SetRenderDepthAndStencil(UPrimitiveComponent* Component, bool bRender, int32 Stencil);
}
