// Package files dragged from the operating system onto the viewer's window: a drop target over the
// whole game viewport that shows an accept (accent) or reject (red) highlight while files are
// dragged, and one process-wide event with the dropped paths. A release the target does not get is
// caught by an input pre-processor. Nothing of it runs on mobile platforms or in the VR shell.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class UGameViewportClient;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicFilesDropped, const TArray<FString>&);

class VORNICRIZIZIRI_API FVornicNewPortalFileDrop
{
public:
	// Installs the target on the engine's game viewport (or the one given) and the catcher, once.
	static void EnsureInstalled();
	static void EnsureInstalled(UGameViewportClient* Viewport);
	// Every dropped path list that passed the acceptance test, in the order the system gave them.
	static FVornicFilesDropped& OnFilesDropped();
	// Whether drops are allowed now; an empty query allows them always.
	static void SetDropAllowedQuery(TFunction<bool()> Query);
	// A package the library takes: vrpackage, vrzim, 360zim or evrpackage, in any case.
	static bool IsSupportedFile(const FString& Path);
	// The acceptance test: files, drops allowed, and at least one supported file.
	static bool AcceptsFiles(const TArray<FString>& Files);
};
