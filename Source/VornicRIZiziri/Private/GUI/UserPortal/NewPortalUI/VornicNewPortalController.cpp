#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "GameFramework/GameStateBase.h"
#include "HAL/PlatformProcess.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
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
		if (RootWidget)
		{
			BindRoot(RootWidget);
		}
	}
	return RootWidget;
}

TArray<UVornicNewPortalSubController*> UVornicNewPortalController::GetSubControllers() const
{
	TArray<UVornicNewPortalSubController*> Existing;
	for (UVornicNewPortalSubController* Sub : {AuthController, LibraryController, LaunchController, PeopleController, CollabController, SettingsController,
			 AccountController, UpdatesController, TourController})
	{
		if (Sub)
		{
			Existing.Add(Sub);
		}
	}
	return Existing;
}

void UVornicNewPortalController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	Root->OnSettingChanged.AddUObject(this, &UVornicNewPortalController::HandleRootSettingChanged);
	Root->OnUIRestyle.AddUObject(this, &UVornicNewPortalController::HandleUIRestyle);
	Root->OnWindowCloseRequested.AddUObject(this, &UVornicNewPortalController::HandleWindowCloseRequested);
	for (UVornicNewPortalSubController* Sub : GetSubControllers())
	{
		Sub->BindRoot(Root);
	}
}

void UVornicNewPortalController::HandleRootSettingChanged(const FString& Name, const FString& Payload)
{
	for (UVornicNewPortalSubController* Sub : GetSubControllers())
	{
		if (Sub->HandleSettingChanged(Name, Payload))
		{
			return;
		}
	}
	const bool bTrue = Payload.Equals(TEXT("1"), ESearchCase::IgnoreCase);
	auto StoreBool = [](const TCHAR* Key, bool bValue)
	{
		if (GConfig)
		{
			GConfig->SetBool(PrefsSection, Key, bValue, GGameUserSettingsIni);
			GConfig->Flush(false, GGameUserSettingsIni);
		}
	};
	if (Name == TEXT("UI.QuickActions"))
	{
		bQuickActions = bTrue;
		StoreBool(TEXT("QuickActions"), bTrue);
	}
	else if (Name == TEXT("UI.LightMode"))
	{
		bLightMode = bTrue;
		StoreBool(TEXT("LightMode"), bTrue);
	}
	else if (Name == TEXT("UI.InspectorCollapsed"))
	{
		StoreBool(TEXT("InspectorCollapsed"), bTrue);
	}
	else if (Name == TEXT("UI.FontScale"))
	{
		const float Scale = Payload.IsEmpty() ? 0.f : FCString::Atof(*Payload);
		FontScale = FMath::Clamp(FMath::IsFinite(Scale) ? Scale : 1.f, 0.6f, 1.3f);
		if (GConfig)
		{
			GConfig->SetFloat(PrefsSection, TEXT("FontScale"), Scale, GGameUserSettingsIni);
			GConfig->Flush(false, GGameUserSettingsIni);
		}
	}
	else if (Name == TEXT("UI.ViewMode"))
	{
		if (GConfig)
		{
			GConfig->SetInt(PrefsSection, TEXT("ViewMode"), FCString::Atoi(*Payload), GGameUserSettingsIni);
			GConfig->Flush(false, GGameUserSettingsIni);
		}
	}
	else if (Name == TEXT("Help.Open"))
	{
		FString HelpUrl;
		if (GConfig && GConfig->GetString(TEXT("VornicNewPortal"), TEXT("HelpUrl"), HelpUrl, GGameIni)
			&& (HelpUrl.StartsWith(TEXT("https://")) || HelpUrl.StartsWith(TEXT("http://"))))
		{
			FPlatformProcess::LaunchURL(*HelpUrl, nullptr, nullptr);
		}
	}
}

void UVornicNewPortalController::HandleUIRestyle()
{
	const bool bWasShown = RootWidget && RootWidget->IsInViewport();
	if (RootWidget)
	{
		RootWidget->RemoveFromParent();
		RootWidget = nullptr;
	}
	if (bWasShown)
	{
		ShowPortal();
	}
	if (RootWidget)
	{
		RootWidget->OpenSettingsUserInterface();
	}
}

void UVornicNewPortalController::HandleWindowCloseRequested()
{
	HidePortal();
}

UVornicLoginManager* UVornicNewPortalController::GetLoginManager() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	return GameInstance ? GameInstance->GetLoginManager() : nullptr;
}

UVornicData* UVornicNewPortalController::GetVornicData() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	return State ? State->GetVornicData() : nullptr;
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

void UVornicNewPortalController::ShowInviteLogin(const FString& HostName, const FString& /*InviteData*/)
{
	if (!FVornicNewPortalStyle::CollaborationEnabled())
	{
		return;
	}
	ShowPortal();
	if (RootWidget)
	{
		RootWidget->OpenJoinCollab(HostName);
	}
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
