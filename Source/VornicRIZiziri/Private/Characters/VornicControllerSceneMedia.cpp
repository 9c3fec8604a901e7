// Scene-logic steps done on one user's machine: screenshots, sound recording, uploads and saving,
// with their results routed back to the waiting execution context.
#include "Characters/VornicController.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Misc/ConfinedPath.h"

#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Networking/VornicAddressFilter.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"
#include "Tools/VornicSoundRecordingComp.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneMedia, Log, All);

namespace
{
	bool ReadBool(const TSharedPtr<FJsonObject>& Result, const TCHAR* Field, bool Default)
	{
		bool Value = Default;
		return Result.IsValid() && Result->TryGetBoolField(Field, Value) ? Value : Default;
	}
	FString ReadString(const TSharedPtr<FJsonObject>& Result, const TCHAR* Field)
	{
		FString Value;
		return Result.IsValid() && Result->TryGetStringField(Field, Value) ? Value : FString();
	}
	int32 ReadCode(const TSharedPtr<FJsonObject>& Result)
	{
		double Value = -1.0;
		return Result.IsValid() && Result->TryGetNumberField(TEXT("code"), Value) && FMath::IsFinite(Value) && FMath::Abs(Value) < 1e9
			? int32(Value)
			: -1;
	}
	void LogRefused(const TCHAR* Step, const FString& FileName)
	{
		UE_LOG(LogVornicSceneMedia, Warning, TEXT("%s refused: \"%s\" is not a plain file name of the resources folder"), Step, *FileName);
	}

	// The web service's address while the user of this machine is signed in to it, else empty.
	FString SignedInService(const AActor& Actor)
	{
		const UWorld* World = Actor.GetWorld();
		const UVornicGameInstance* Game = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const UVornicLoginManager* Login = Game ? Game->GetLoginManager() : nullptr;
		return IsValid(Login) && Login->IsLoggedIn() ? FVornicRestAPI::Get().GetHostURL() : FString();
	}
}

bool AVornicController::IsServerUploadAddress(const FString& Endpoint, const FString& SignedInService, const FString& SceneUrl)
{
	const FString Origin = VornicAddressFilter::UrlOrigin(Endpoint);
	if (Origin.IsEmpty())
	{
		return false;
	}
	for (const FString* Allowed : {&SignedInService, &SceneUrl})
	{
		if (!Allowed->IsEmpty() && Origin.Equals(VornicAddressFilter::UrlOrigin(*Allowed), ESearchCase::CaseSensitive))
		{
			return true;
		}
	}
	return false;
}

bool AVornicController::IsPlainResourceFileName(const FString& FileName)
{
	return FConfinedPath::IsPlainName(FileName);
}

bool AVornicController::RouteUserResult(const TCHAR* Kind, int64 InContextID, TFunction<void(TSharedPtr<FJsonObject>)> Callback)
{
	if (InContextID < 0)
	{
		return IsCollabProxy();
	}
	UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetRoomResults(this);
	// Every machine of the room makes the same key for this user's step.
	const FString ResultKey = Room ? Room->NextResultKey(FString::Printf(TEXT("%s|%d"), Kind, Room->PeerIdOf(this))) : FString();
	if (IsCollabProxy())
	{
		// The owner's peer does the step; this machine continues with its result, or at once with
		// none when there is no room to hear it from.
		if (!Room)
		{
			Callback(nullptr);
			return true;
		}
		Room->AwaitResult(ResultKey, [Callback = MoveTemp(Callback)](const TSharedRef<FJsonObject>& Result) { Callback(Result); });
		return true;
	}
	if (Room)
	{
		Room->OweResult(InContextID, ResultKey);
	}
	return false;
}

void AVornicController::TakeScreenshotToFile(const FString& FileName, int64 InContextID)
{
	UVornicLuaExecutionManager::ExpectResultFrom(this, InContextID);
	if (!IsPlainResourceFileName(FileName))
	{
		LogRefused(TEXT("Screenshot"), FileName);
		if (GlobalRpcCaller)
		{
			GlobalRpcCaller->Server_AfterScreenshot(this, FString(), false, InContextID);
		}
		return;
	}
	Client_TakeScreenshotToFile(FileName, InContextID);
}

void AVornicController::RecordSound(int64 InContextID)
{
	UVornicLuaExecutionManager::ExpectResultFrom(this, InContextID);
	Client_RecordSound(InContextID);
}

void AVornicController::StopSoundRecording(const FString& FileName, int64 InContextID)
{
	UVornicLuaExecutionManager::ExpectResultFrom(this, InContextID);
	if (!IsPlainResourceFileName(FileName))
	{
		LogRefused(TEXT("Recording"), FileName);
		// The recording result has no failure of its own: the context finishes as failed.
		if (GlobalRpcCaller)
		{
			GlobalRpcCaller->Server_ClientFinishedExecutionContext(this, false, InContextID);
		}
		return;
	}
	Client_StopSoundRecording(FileName, InContextID);
}

void AVornicController::UploadMediaFromUser(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID)
{
	UVornicLuaExecutionManager::ExpectResultFrom(this, InContextID);
	if (!Request || !IsPlainResourceFileName(FileName))
	{
		// Nothing is sent to the user's machine: the waiting logic goes on with the upload failed
		// rather than waiting for ever.
		if (Request)
		{
			LogRefused(TEXT("Upload"), FileName);
		}
		else
		{
			UE_LOG(LogVornicSceneMedia, Warning, TEXT("Upload refused: the script gave no request"));
		}
		if (GlobalRpcCaller)
		{
			FVornicLuaHttpRequestData Failed = Request ? Request->RequestData : FVornicLuaHttpRequestData();
			Failed.ResponseCode = -1;
			Failed.bSuccessful = false;
			GlobalRpcCaller->Server_AfterUploadMediaExecution(Failed, false, InContextID);
		}
		return;
	}
	Client_UploadMediaFromUser(Request->RequestData, FileName, InContextID);
}

void AVornicController::UserSaveVRPackage(const FString& FileName, int64 InContextID)
{
	UVornicLuaExecutionManager::ExpectResultFrom(this, InContextID);
	if (!IsPlainResourceFileName(FileName))
	{
		LogRefused(TEXT("Package save"), FileName);
		if (GlobalRpcCaller)
		{
			GlobalRpcCaller->Server_ClientFinishedExecutionContext(this, false, InContextID);
		}
		return;
	}
	Client_UserSaveVRPackage(FileName, InContextID);
}

void AVornicController::SaveScene(const FString& bAsExe, int64 InContextID)
{
	UVornicLuaExecutionManager::ExpectResultFrom(this, InContextID);
	if (bAsExe.Equals(TEXT("VRPackage"), ESearchCase::IgnoreCase))
	{
		Client_SaveScene(false, InContextID);
	}
	else if (bAsExe.Equals(TEXT("Exe"), ESearchCase::IgnoreCase))
	{
		Client_SaveScene(true, InContextID);
	}
	// Another type is no save to ask for: the waiting logic goes on, with the save failed.
	else if (GlobalRpcCaller)
	{
		UE_LOG(LogVornicSceneMedia, Warning, TEXT("Save refused: \"%s\" is not a package type (VRPackage or Exe)"), *bAsExe);
		GlobalRpcCaller->Server_AfterSaveExcution(this, false, InContextID);
	}
}

void AVornicController::Client_TakeScreenshotToFile_Implementation(const FString& FileName, int64 InContextID)
{
	TWeakObjectPtr<UVornicGlobalRpcCaller> Relay = GlobalRpcCaller;
	TWeakObjectPtr<AVornicController> Self = this;
	auto Callback = [Relay, Self, InContextID](TSharedPtr<FJsonObject> Result) {
		if (UVornicGlobalRpcCaller* Caller = Relay.Get())
		{
			Caller->Server_AfterScreenshot(Self.Get(), ReadString(Result, TEXT("file")), ReadBool(Result, TEXT("ok"), false), InContextID);
		}
	};
	if (RouteUserResult(TEXT("shot"), InContextID, Callback))
	{
		return;
	}
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicResourcesUtils* Utils = GameState ? GameState->GetResourcesUtils() : nullptr;
	if (!IsPlainResourceFileName(FileName) || !Utils)
	{
		Callback(nullptr);
		return;
	}
	Utils->TakeScreenshotToFile(this, FileName, InContextID);
}

void AVornicController::Client_RecordSound_Implementation(int64 InContextID)
{
	TWeakObjectPtr<UVornicGlobalRpcCaller> Relay = GlobalRpcCaller;
	auto Callback = [Relay, InContextID](TSharedPtr<FJsonObject> Result) {
		if (UVornicGlobalRpcCaller* Caller = Relay.Get())
		{
			Caller->Server_AfterStartRecording(ReadBool(Result, TEXT("ok"), false), InContextID);
		}
	};
	if (RouteUserResult(TEXT("rec"), InContextID, Callback))
	{
		return;
	}
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicResourcesUtils* Utils = GameState ? GameState->GetResourcesUtils() : nullptr;
	if (!Utils)
	{
		// Nothing here can record: the waiting logic goes on with a failed start.
		Callback(nullptr);
		return;
	}
	// The utility reports the start (or its failure) through this machine's relay.
	Utils->RecordSound_Local(InContextID);
	// A server's scene records nobody unseen: the user sees the recording while it runs.
	UVornicSoundRecordingComp* Recorder = Utils->GetSoundRecordingComp();
	if (GetNetMode() == NM_Client && Recorder)
	{
		Recorder->ShowWhileCapturing();
	}
}

void AVornicController::Client_StopSoundRecording_Implementation(const FString& FileName, int64 InContextID)
{
	TWeakObjectPtr<UVornicGlobalRpcCaller> Relay = GlobalRpcCaller;
	TWeakObjectPtr<AVornicController> Self = this;
	auto Callback = [Relay, Self, InContextID](TSharedPtr<FJsonObject> Result) {
		if (UVornicGlobalRpcCaller* Caller = Relay.Get())
		{
			Caller->Server_AfterStopRecrding(Self.Get(), ReadString(Result, TEXT("file")), InContextID);
		}
	};
	if (RouteUserResult(TEXT("recstop"), InContextID, Callback))
	{
		return;
	}
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicResourcesUtils* Utils = GameState ? GameState->GetResourcesUtils() : nullptr;
	if (!Utils)
	{
		// Nothing was recorded here: the waiting logic goes on with no file.
		Callback(nullptr);
		return;
	}
	// The utility keeps only the plain file name and reports the written path (empty when none).
	Utils->StopSoundRecording_Local(this, FileName, InContextID);
}

void AVornicController::Client_UploadMediaFromUser_Implementation(const FVornicLuaHttpRequestData& RequestData, const FString& FileName, int64 InContextID)
{
	TWeakObjectPtr<UVornicGlobalRpcCaller> Relay = GlobalRpcCaller;
	auto Callback = [Relay, RequestData, InContextID](TSharedPtr<FJsonObject> Result) {
		if (UVornicGlobalRpcCaller* Caller = Relay.Get())
		{
			FVornicLuaHttpRequestData Answer = RequestData;
			Answer.ResponseCode = ReadCode(Result);
			Answer.ResponseContentAsString = ReadString(Result, TEXT("body"));
			Answer.bSuccessful = ReadBool(Result, TEXT("ok"), false);
			Caller->Server_AfterUploadMediaExecution(Answer, Answer.bSuccessful, InContextID);
		}
	};
	if (RouteUserResult(TEXT("upload"), InContextID, Callback))
	{
		return;
	}
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicResourcesUtils* Utils = GameState ? GameState->GetResourcesUtils() : nullptr;
	// Only a plain file of the resources folder leaves this machine.
	if (!IsPlainResourceFileName(FileName) || !Utils)
	{
		Callback(nullptr);
		return;
	}
	// A server sends the user's files only to the service the user signed in with or to the scene's
	// own host; its scene cannot name another place to send them to.
	if (GetNetMode() == NM_Client && !IsServerUploadAddress(RequestData.Endpoint, SignedInService(*this), FVornicVRPackageManager::Get().GetSceneUrl()))
	{
		UE_LOG(LogVornicSceneMedia, Warning, TEXT("Upload refused: a server's upload goes only to the service the user signed in with or to the scene's host, not to %s"),
			*VornicAddressFilter::UrlOrigin(RequestData.Endpoint));
		Callback(nullptr);
		return;
	}
	// The order's objects go when it ends; past the orders in flight it is refused, and the server told.
	if (!Utils->TakeUserUploadOrder(RequestData, FileName, InContextID, this))
	{
		Callback(nullptr);
	}
}

void AVornicController::Client_UserSaveVRPackage_Implementation(const FString& FileName, int64 InContextID)
{
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	if (IsCollabProxy())
	{
		// A proxy's user saves on their own machine: this peer's copy of the logic goes on at once
		// with the save failed, with the save's own outputs (execution, file name, success).
		AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
		if (UVornicLuaExecutionManager* Manager = IsValid(Events) ? UVornicLuaExecutionManager::Get(Events) : nullptr)
		{
			Manager->ServerFinishedExecutionContext(false,
				{MakeDynamicData<FExecutionData>(), MakeDynamicData<FStringData>(FString()), MakeDynamicData<FBooleanData>(false)}, InContextID);
		}
		return;
	}
	AVornicResourcesUtils* Utils = GameState ? GameState->GetResourcesUtils() : nullptr;
	if (!Utils)
	{
		// Nothing here can save: the waiting context finishes as failed rather than waiting for ever.
		if (GlobalRpcCaller)
		{
			GlobalRpcCaller->Server_ClientFinishedExecutionContext(this, false, InContextID);
		}
		return;
	}
	Utils->SaveVRPackage(FileName, InContextID);
}

void AVornicController::Client_SaveScene_Implementation(bool bAsExe, int64 InContextID)
{
	if (IsCollabProxy())
	{
		if (GlobalRpcCaller)
		{
			GlobalRpcCaller->Server_AfterSaveExcution(this, false, InContextID);
		}
		return;
	}
	FVornicVRPackageGameManager::Get().SaveScene(bAsExe, InContextID, GetWorld(), FString());
}
