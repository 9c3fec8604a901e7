// The viewer's edition branding: its images and demo packages for each game state.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicVRBranding.generated.h"

class AVornicViewerGameState;
class UTexture2D;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicBrandingFetchFailed, const FString&);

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
	// Broadcast when the branding's pictures finished loading.
	FSimpleMulticastDelegate OnBrandingTexturesLoaded;
	// Broadcast with the service's message when the branding could not be fetched.
	FVornicBrandingFetchFailed OnBrandingFetchFailed;

	// The edition's pictures (null when it has none) and its feature switches.
	UPROPERTY(Transient)
	UTexture2D* BRANDED_Logo = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BRANDED_LoadingIcon = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BRANDED_VRPackageThumb = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BRANDED_VRCatalogThumb = nullptr;
	UPROPERTY()
	bool BRANDED_EnableVornicModels = true;
	UPROPERTY()
	bool BRANDED_EnableCatalogs = true;
	UPROPERTY()
	bool BRANDED_EnableCollaboration = true;
};
