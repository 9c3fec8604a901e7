#include "Managers/VornicVRBranding.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicVRBranding, Log, All);

void UVornicVRBranding::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	UE_LOG(LogVornicVRBranding, Log, TEXT("Branding initialized"));
}

void UVornicVRBranding::Deinitialize()
{
	UE_LOG(LogVornicVRBranding, Log, TEXT("Branding deinitialized"));
	Super::Deinitialize();
}

void UVornicVRBranding::InitGameState(AVornicViewerGameState* /*GameState*/)
{
	// This edition ships no branding images and no demo packages: the branding is applied as it is.
	OnBrandingFinished.Broadcast();
}
