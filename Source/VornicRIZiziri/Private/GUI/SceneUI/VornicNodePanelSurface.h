// What the panels of scene nodes (scene-state lister, surveillance camera, variable writer) share:
// the widget component their page is drawn on, which is the panel actor's root, so that the node's
// placement, scale and visibility act on the page itself.
#pragma once

#include "CoreMinimal.h"

class AActor;
class UClass;
class UWidgetComponent;

namespace VornicNodePanelSurface
{
	// Makes the surface as the panel's root: movable, at a tenth of the actor's scale (the node
	// scales the panel when it attaches it), two-sided, hidden until shown, answering queries only,
	// with the page class.
	UWidgetComponent* MakeRootSurface(AActor& Panel, const TCHAR* Name, UClass* PageClass);

	// The page class at the path. A class that is not found is looked up again by the next panel:
	// panels made before the content is registered (the class default object among them) must not
	// leave every later panel without its page.
	UClass* FindPageClass(UClass*& Found, const TCHAR* Path, UClass* PageBase);
}
