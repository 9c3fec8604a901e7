// The game state's learning records on scene start: a directly started scene with learning data
// reports its launch to the signed-in user's default learning record store.
#include "System/VornicViewerGameState.h"

#include "Data/VornicData.h"
#include "Engine/World.h"
#include "DEZ/VornicxAPI.h"
#include "DEZ/VornicxAPITypes.h"
#include "JsonObjectConverter.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/Base64.h"
#include "Misc/Guid.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicViewerGameMode.h"

namespace
{
	UVornicLoginManager* FindLoginManager(const AVornicViewerGameState& State)
	{
		const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(State.GetGameInstance());
		return GameInstance ? GameInstance->GetLoginManager() : nullptr;
	}
}

void AVornicViewerGameState::HandleHasLearningDataOnSceneStart()
{
	const UVornicUIManager* UI = GetUIManager();
	if (!UI || UI->GetUIMode() != EUIMode::eSCENE)
	{
		return;
	}
	UWorld* World = GetWorld();
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	if (!GameMode)
	{
		return;
	}
	const FString LearningGuid = GameMode->RunData ? GameMode->RunData->GetArgValue(TEXT("learning_guid"), TEXT("")) : FString();
	if (!bHasLearningData || !LearningGuid.IsEmpty())
	{
		return;
	}

	TSharedPtr<FVRPackageMetaData> Package = MakeShared<FVRPackageMetaData>();
	bool bPurchasedStoredPackage = false;
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	const UVornicContentManager* Content = GameInstance ? GameInstance->GetContentManager() : nullptr;
	if (Content && !Content->RunningPackageGUID.IsEmpty())
	{
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		TSharedPtr<FVRPackageMetaData> Found = Package;
		if (Database && Database->GetVRPackage(Content->RunningPackageGUID, Found, EModelCategory::eNONE, FString()) && Found)
		{
			Package = Found;
			bPurchasedStoredPackage = Package->Category == EModelCategory::ePURCHASED;
		}
	}
	const UVornicLoginManager* Login = FindLoginManager(*this);
	if (bPurchasedStoredPackage || (Login && Login->IsLoggedIn()))
	{
		HandleStoreLearningPackage(Package);
	}
}

void AVornicViewerGameState::HandleStoreLearningPackage(TSharedPtr<FVRPackageMetaData> Package)
{
	TSharedPtr<FGetDefaultLRSCommand> Command = MakeShared<FGetDefaultLRSCommand>();
	const TWeakObjectPtr<AVornicViewerGameState> Self(this);
	Command->OnSuccess.BindLambda([Self, Package](const FString& Endpoint, const FString& ApiKey, const FString& SecretKey) {
		if (AVornicViewerGameState* State = Self.Get())
		{
			State->OnDefaultLRSReceived(Package, Endpoint, ApiKey, SecretKey);
		}
	});
	// A failed request leaves the xAPI client as it was.
	Command->OnFailure.BindLambda([](const FString&) {});
	++NumDefaultLRSRequests;
	FVornicRestManager::Get().GetDefaultLRS(Command);
}

void AVornicViewerGameState::OnDefaultLRSReceived(TSharedPtr<FVRPackageMetaData> Package, const FString& Endpoint,
	const FString& ApiKey, const FString& SecretKey)
{
	if (!Package)
	{
		Package = MakeShared<FVRPackageMetaData>();
	}
	const FString Authorization = FString::Printf(TEXT("Basic %s"), *FBase64::Encode(FString::Printf(TEXT("%s:%s"), *ApiKey, *SecretKey)));

	const UVornicLoginManager* Login = FindLoginManager(*this);
	FVRxAPIActor Actor;
	Actor.objectType = TEXT("Agent");
	Actor.mbox = TEXT("mailto:") + (Login ? Login->GetUserEmail() : FString());
	Actor.name = Login ? Login->GetUserDisplayName() : FString();
	FString ActorJson;
	FJsonObjectConverter::UStructToJsonObjectString(FVRxAPIActor::StaticStruct(), &Actor, ActorJson, 0, 0, 0, nullptr, true);

	FVornicxAPI& XApi = FVornicxAPI::Get();
	XApi.SetAttemptGUID(FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphensLower));
	XApi.SetMainActivityGUID(Package->Guid);
	XApi.InitxAPIData(Endpoint, Authorization);
	XApi.SetActorData(ActorJson);

	const int32 PublisherID = VornicDataInstance ? VornicDataInstance->GetPublisherID() : -1;
	if (Login && Login->IsLoggedIn())
	{
		const TOptional<FDataOrganizationInfo> Organisation = Login->GetActiveDataOrganization();
		XApi.bWriteOrganizationID = Organisation.IsSet();
		XApi.OrganizationID = Organisation.IsSet() ? Organisation->OrgCode : PublisherID;
	}
	else
	{
		XApi.OrganizationID = PublisherID;
		XApi.bWriteOrganizationID = PublisherID != -1;
	}
	XApi.SendLaunch(Package->Title);
}
