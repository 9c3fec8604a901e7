// True-colour UI: in-world widget pages drawn again after the tonemapper with the exact bytes of
// their render targets, and primitives (pointer beams, tooltips) marked to stay in front of them.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class UPrimitiveComponent;
class UWidgetComponent;

class VORNICTRUECOLORUI_API FVornicTrueColorUI
{
public:
	// The custom-depth stencil value that marks an overlay.
	static constexpr int32 OverlayStencilValue = 200;
	// Adds the widget component to the pages redrawn after the tonemapper (once; null is ignored).
	// Game thread.
	static void RegisterWidget(UWidgetComponent* Component);
	// Marks the component as an overlay: its custom-depth stencil value becomes 200 and it renders
	// custom depth. A null component is ignored.
	static void MarkAsOverlay(UPrimitiveComponent* Component);
};

// Maps the plug-in's shader folder and makes the view extension once the engine has started.
class VORNICTRUECOLORUI_API FVornicTrueColorUIModule : public IModuleInterface
{
public:
	void StartupModule() override;
	void ShutdownModule() override;
};
