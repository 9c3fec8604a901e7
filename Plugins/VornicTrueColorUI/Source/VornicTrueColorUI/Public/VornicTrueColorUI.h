// True-colour UI: primitives drawn as overlays over the scene's true-colour pages.
#pragma once

#include "CoreMinimal.h"

class UPrimitiveComponent;

class VORNICTRUECOLORUI_API FVornicTrueColorUI
{
public:
	// The custom-depth stencil value that marks an overlay.
	static constexpr int32 OverlayStencilValue = 200;
	// Marks the component as an overlay: its custom-depth stencil value becomes 200 and it renders
	// custom depth. A null component is ignored.
	static void MarkAsOverlay(UPrimitiveComponent* Component);
};
