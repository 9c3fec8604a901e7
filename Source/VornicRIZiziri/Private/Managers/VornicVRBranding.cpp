#include "Managers/VornicVRBranding.h"

#include "Managers/VornicDatabaseManager.h"
#include "Rest/VornicRestManager.h"
#include "UObject/WeakObjectPtr.h"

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

void UVornicVRBranding::GetCloudBrandingData(const FString& Code)
{
	TSharedPtr<FGetBrandingData> Command = MakeShared<FGetBrandingData>();
	Command->org_code = Code;
	TWeakObjectPtr<UVornicVRBranding> Weak(this);
	Command->OnSuccess.BindLambda([Weak, Code](bool, bool, bool, const FString& ExpiryDate, const FString& OrgCode, FBrandingColors, const FString&)
	{
		UVornicVRBranding* Self = Weak.Get();
		if (!Self)
		{
			return;
		}
		if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
		{
			Database->SetBrandingData(OrgCode.IsEmpty() ? Code : OrgCode, ExpiryDate);
		}
		Self->OnBrandingApplied.Broadcast();
		Self->OnBrandingFinished.Broadcast();
	});
	Command->OnFailure.BindLambda([Weak](const FString& Message)
	{
		if (UVornicVRBranding* Self = Weak.Get())
		{
			UE_LOG(LogVornicVRBranding, Warning, TEXT("Branding fetch failed: %s"), *Message);
			Self->OnBrandingFetchFailed.Broadcast(Message);
		}
	});
	FVornicRestManager::Get().GetBrandingData(Command);
}
