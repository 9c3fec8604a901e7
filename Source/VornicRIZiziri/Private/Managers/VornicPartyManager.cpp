#include "Managers/VornicPartyManager.h"

#include "Dom/JsonObject.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicLoginManager.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlinePartyVornicTypes.h"
#include "OnlineSubsystem.h"
#include "OnlineSubsystemVornic.h"
#include "Package/VRPackageMetaData.h"
#include "Misc/Base64.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicParty, Log, All);

void UVornicPartyManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.AddUObject(this, &UVornicPartyManager::OnPostParsingLaunchData);
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicPartyManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicPartyManager::OnAppEnteredForeground);
	}
}

void UVornicPartyManager::Deinitialize()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.RemoveAll(this);
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnteredForegroundDelegate.RemoveAll(this);
	}
	Super::Deinitialize();
}

void UVornicPartyManager::OnPostParsingLaunchData()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	if (Launch)
	{
		LaunchInvite = Launch->Invite;
		LaunchSchedule = Launch->Schedule;
	}
}

void UVornicPartyManager::EndGameSessionFromDedicatedServer()
{
	bGameSessionEndRequested = true;
	UE_LOG(LogVornicParty, Log, TEXT("Ending the game session of lobby %s"), *DedicatedLobbyGuid);
}

void UVornicPartyManager::WatchDocumentReadingProgress(AVornicDocumentNode* Document)
{
	WatchedDocument = Document;
}

bool UVornicPartyManager::OnInviteLinkData(FString Link)
{
	// An invitation is small; anything larger is not one.
	constexpr int32 MaxLinkLength = 8192;
	FString Json;
	if (Link.Len() > MaxLinkLength || !FBase64::Decode(Link.TrimStartAndEnd(), Json))
	{
		UE_LOG(LogVornicParty, Warning, TEXT("Invitation link data is not readable"));
		return false;
	}
	TSharedPtr<FJsonObject> Object;
	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(Json);
	FString Guid;
	FString Host;
	if (!FJsonSerializer::Deserialize(Reader, Object) || !Object.IsValid() || !Object->TryGetStringField(TEXT("invite_guid"), Guid)
		|| !Object->TryGetStringField(TEXT("host_name"), Host) || Guid.IsEmpty())
	{
		UE_LOG(LogVornicParty, Warning, TEXT("Invitation link data lacks its lobby"));
		return false;
	}
	InviteGuid = Guid;
	InviteHostName = Host;
	return true;
}

AVornicDocumentNode* UVornicPartyManager::GetWatchedDocument() const
{
	return WatchedDocument.Get();
}

bool UVornicPartyManager::AmIHost() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	const FString Me = Login ? Login->GetUserGuid() : FString();
	return !Me.IsEmpty() && Me.Equals(HostId, ESearchCase::IgnoreCase);
}

UVornicAsyncTaskManager* UVornicPartyManager::GetAsyncTaskManager() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	return GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
}

TSharedPtr<FOnlinePartyVornic> UVornicPartyManager::GetMyPartyVornic() const
{
	IOnlineSubsystem* Online = IOnlineSubsystem::Get();
	if (!PartyId.IsValid() || !Online || Online->GetSubsystemName() != FName(TEXT("Vornic")))
	{
		return nullptr;
	}
	const FOnlinePartySystemVornicPtr Parties = static_cast<FOnlineSubsystemVornic*>(Online)->GetPartyVornic();
	return Parties.IsValid() ? Parties->FindParty(FOnlinePartyIdVornic(PartyId->ToString())) : nullptr;
}

void UVornicPartyManager::Reset()
{
	PartyId.Reset();
	HostId.Empty();
	CurrentVRPackageGUID.Empty();
	CurrentVRPackage.Reset();
}
