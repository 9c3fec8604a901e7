// The process-wide registry of widgets that guided tours point at, by anchor name ("Portal.Library",
// "Portal.Search", ...). Widgets are held weakly; a name may hold several widgets.
#pragma once

#include "CoreMinimal.h"

class UWidget;

class VORNICRIZIZIRI_API FVornicTourAnchors
{
public:
	static void Register(const FString& AnchorName, UWidget* Widget);
	// The live widgets registered under the name, oldest first.
	static TArray<UWidget*> Find(const FString& AnchorName);
};
