// The viewer's edition branding: its images and demo packages for each game state.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicVRBranding.generated.h"

class AVornicViewerGameState;
class UTexture2D;

UCLASS()
class VORNICRIZIZIRI_API UVornicVRBranding : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	// Prepares the branding images and copies the demo packages for a new game state.
	void InitGameState(AVornicViewerGameState* GameState);

	// Broadcast once the branding (local or from the cloud) has been applied.
	FSimpleMulticastDelegate OnBrandingFinished;

	// Library pictures of items without one: the edition's (null when it has none), else the defaults.
	UPROPERTY(Transient)
	UTexture2D* BRANDED_VRPackageThumb = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BRANDED_VRCatalogThumb = nullptr;
	UPROPERTY(Transient)
	UTexture2D* Vornic_VRPackageThumb = nullptr;
	UPROPERTY(Transient)
	UTexture2D* Vornic_VRCatalogThumb = nullptr;
};
