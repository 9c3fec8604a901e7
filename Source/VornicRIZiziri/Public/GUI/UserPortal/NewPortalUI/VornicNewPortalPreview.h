// The portal's previews: "Vornic.NewPortalUI" and "VornicNewLandscapeUI" show (or, run again, remove)
// a desktop or a compact landscape root filled with offline demo data over whatever is on screen.
#pragma once

#include "CoreMinimal.h"

class UVornicNewPortalDesktopRoot;
class UWorld;

namespace VornicNewPortalPreview
{
	// Replaces the shown preview by a new one (nothing without a world or a player controller); with
	// bOpenSettings the settings open on the user-interface page, else the updates and news unless
	// bShowUpdates is false (the library stays uncovered).
	VORNICRIZIZIRI_API UVornicNewPortalDesktopRoot* SpawnNewPortalPreview(UWorld* World, bool bOpenSettings, bool bShowUpdates = true);
	// The shown preview, or null.
	VORNICRIZIZIRI_API UVornicNewPortalDesktopRoot* GetNewPortalPreview();
	// The console command's work: removes a shown preview, else spawns one.
	VORNICRIZIZIRI_API void ToggleNewPortalPreview(UWorld* World, bool bShowUpdates = true);
	// The command's arguments: "library" keeps the updates and news closed.
	VORNICRIZIZIRI_API bool WantsUpdatesShown(const TArray<FString>& Args);
	// The same for the compact landscape root (nothing is opened on it).
	VORNICRIZIZIRI_API UVornicNewPortalDesktopRoot* SpawnNewLandscapePreview(UWorld* World);
	VORNICRIZIZIRI_API UVornicNewPortalDesktopRoot* GetNewLandscapePreview();
	VORNICRIZIZIRI_API void ToggleNewLandscapePreview(UWorld* World);
}
