#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

#include "Engine/GameInstance.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Internationalization/StringTable.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestCommands.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UObject/UObjectGlobals.h"

#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/Paths.h"
#include "VavuveRoVedeSubsystem.h"
#include "Misc/ConfigCacheIni.h"

namespace
{
	TAutoConsoleVariable<int32> CVarNewPortal(TEXT("Vornic.NewPortal"), 1, TEXT("Desktop portal UI: 1 = new portal, 0 = legacy portal."));
	const TCHAR* const PrefsSection = TEXT("VornicNewPortal");
}

bool UVornicNewPortalController::IsNewPortalEnabled()
{
	return CVarNewPortal.GetValueOnGameThread() != 0;
}

bool UVornicNewPortalController::IsVoiceModelDownloaded(const FString& Tag)
{
	if (Tag.IsEmpty())
	{
		return false;
	}
	TArray<FString> Folders;
	IFileManager::Get().FindFiles(Folders, *FPaths::Combine(UVavuveRoVedeSubsystem::GetDefaultModelsDirectory(), TEXT("*")), false, true);
	for (const FString& Folder : Folders)
	{
		if (Folder.Equals(Tag, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

void UVornicNewPortalController::EnsureUIPrefsLoaded()
{
	if (bPrefsLoaded)
	{
		return;
	}
	bPrefsLoaded = true;
	if (!GConfig)
	{
		return;
	}
	GConfig->GetBool(PrefsSection, TEXT("LightMode"), bLightMode, GGameUserSettingsIni);
	float Scale = 0.0f;
	if (GConfig->GetFloat(PrefsSection, TEXT("FontScale"), Scale, GGameUserSettingsIni) && Scale > 0.0f && FMath::IsFinite(Scale))
	{
		FontScale = FMath::Clamp(Scale, 0.6f, 1.3f);
	}
	GConfig->GetBool(PrefsSection, TEXT("QuickActions"), bQuickActions, GGameUserSettingsIni);
}

FString UVornicNewPortalController::LocalizedMessage(const FString& KeyOrText)
{
	if (KeyOrText.IsEmpty())
	{
		return KeyOrText;
	}
	for (const FName& TableId : {LOC_VornicStrings, LOC_VornicServerStrings})
	{
		const FStringTableConstPtr Table = FStringTableRegistry::Get().FindOrLoadStringTable(TableId, EStringTableLoadingPolicy::FindOrLoad);
		FString Text;
		if (Table.IsValid() && Table->GetSourceString(KeyOrText, Text))
		{
			return Text;
		}
	}
	return KeyOrText;
}

UVornicNewPortalDesktopRoot* UVornicNewPortalController::GetOrCreateRootWidget()
{
	if (!RootWidget)
	{
		RootWidget = CreateWidget<UVornicNewPortalDesktopRoot>(GetGameInstance(), UVornicNewPortalDesktopRoot::StaticClass(), TEXT("PortalDesktopRoot"));
	}
	return RootWidget;
}

void UVornicNewPortalController::ShowPortal()
{
	EnsureUIPrefsLoaded();
	if (!GetOrCreateRootWidget())
	{
		return;
	}
	bHostedInVR = false;
	if (!RootWidget->IsInViewport())
	{
		RootWidget->RemoveFromParent();
		RootWidget->bViewportScaled = true;
		RootWidget->AddToViewport(0);
	}
}

void UVornicNewPortalController::HidePortal()
{
	if (RootWidget && RootWidget->IsInViewport())
	{
		RootWidget->RemoveFromParent();
	}
}

bool UVornicNewPortalController::IsPortalVisible() const
{
	return RootWidget && (RootWidget->IsInViewport() || (bHostedInVR && RootWidget->GetVisibility() != ESlateVisibility::Collapsed));
}

UTexture2D* UVornicNewPortalController::GetBrandingLoadingIcon() const
{
	for (const TCHAR* Path : {TEXT("/Game/VornicGUI/Branding/LoadingIcon"), TEXT("/Game/VornicGUI/Images/PortalLogo")})
	{
		if (UTexture2D* Icon = LoadObject<UTexture2D>(nullptr, Path))
		{
			return Icon;
		}
	}
	return nullptr;
}

void UVornicNewPortalController::ShowSignIn()
{
	OnShellRequest.Broadcast(EVornicPortalShellRequest::SignIn);
}

void UVornicNewPortalController::ShowSignInError(const FString& Error)
{
	LastSignInError = Error;
	OnShellRequest.Broadcast(EVornicPortalShellRequest::SignInError);
}

void UVornicNewPortalController::ShowInviteLoginError(const FString& Error)
{
	LastSignInError = Error;
	OnShellRequest.Broadcast(EVornicPortalShellRequest::InviteLoginError);
}

void UVornicNewPortalController::ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations)
{
	OfferedOrganizations = Organizations;
	OnShellRequest.Broadcast(EVornicPortalShellRequest::OrganizationSelect);
}

void UVornicNewPortalController::ShowUpdatesAndNews()
{
	OnShellRequest.Broadcast(EVornicPortalShellRequest::UpdatesAndNews);
}

void UVornicNewPortalController::ShowLaunchLanguages(const FString& PackageGuid, const FString& LaunchOptions, bool bIsVersion,
	const FString& LessonGuid, TSharedPtr<FVRPackageMetaData> MetaData)
{
	PendingLaunchChoice = FVornicPortalLaunchChoice{PackageGuid, LaunchOptions, bIsVersion, LessonGuid, MetaData};
	OnShellRequest.Broadcast(EVornicPortalShellRequest::LaunchLanguages);
}

void UVornicNewPortalController::ShowResourceSelect(const FString& PackageGuid, const FString& LaunchOption, bool bIsVersion,
	const FString& LessonGuid)
{
	PendingLaunchChoice = FVornicPortalLaunchChoice{PackageGuid, LaunchOption, bIsVersion, LessonGuid, nullptr};
	OnShellRequest.Broadcast(EVornicPortalShellRequest::ResourceSelect);
}
