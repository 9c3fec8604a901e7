// The viewer's edition branding: its images and demo packages for each game state.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicVRBranding.generated.h"

class AVornicViewerGameState;

// This edition uses the maker's cloud: the branding ID row and the updates check are offered.
inline constexpr bool BRANDED_bVornicCloud = true;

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

	// Sends an organisation's branding code to the web service. On success stores its org_id and
	// expiry and raises OnBrandingApplied; on failure raises OnBrandingFetchFailed with the
	// service's message (the branding in use stays as it is).
	void GetCloudBrandingData(const FString& Code);

	// Broadcast once the branding (local or from the cloud) has been applied.
	FSimpleMulticastDelegate OnBrandingFinished;
	FSimpleMulticastDelegate OnBrandingApplied;
	FVornicBrandingFetchFailed OnBrandingFetchFailed;
};
