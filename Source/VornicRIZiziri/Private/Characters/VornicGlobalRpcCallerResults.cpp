// The relay calls through which a client reports work it did for a waiting execution context: the
// room's owed result is settled, then the context receives its output values.
#include "Characters/VornicGlobalRpcCaller.h"

#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicScriptObject.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/Paths.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicRpcResults, Log, All);

namespace
{
	// Returns the common base pointer, so values of different types fit into one list of outputs.
	// The reference count is thread-safe, which the pointer type requires.
	template <typename T, typename... ArgTypes>
	FVornicDynamicDataPtr MakeValue(ArgTypes&&... Args)
	{
		return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
	}

	// Does nothing in a world without a session for room results; the waiting context is still
	// finished by the caller. Fill is a non-owning reference to a lambda that captures the
	// caller's locals, so it must be called before this returns and never be stored.
	void SettleRoomResult(const UObject* Context, int64 InContextID, TFunctionRef<void(FJsonObject&)> Fill)
	{
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetRoomResults(Context))
		{
			Session->SettleOwedResult(InContextID, Fill);
		}
	}
}

// The context ID comes from the client, so the manager must confirm that this work was sent to the
// relay's own player. A null return means the report is refused and already logged; callers must
// then stop before touching the room's result or the context.
UVornicLuaExecutionManager* UVornicGlobalRpcCaller::AcceptResult(int64 InContextID, const TCHAR* CallName, bool bOwnShare) const
{
	UVornicLuaExecutionManager* Manager = GetLuaExecutionManager();
	if (!Manager)
	{
		UE_LOG(LogVornicRpcResults, Warning, TEXT("%s dropped: the world has no event manager"), CallName);
		return nullptr;
	}
	// The share variant serves Server_ClientFinishedExecutionContext, where a player reports its
	// own part of the work and not the result of the whole context.
	const bool bTaken = bOwnShare ? Manager->TakeClientShare(InContextID, GetOwningController()) : Manager->TakeClientResult(InContextID, GetOwningController());
	if (!bTaken)
	{
		UE_LOG(LogVornicRpcResults, Warning, TEXT("%s for context %lld refused: its work was not sent to this player"), CallName,
			static_cast<long long>(InContextID));
		return nullptr;
	}
	return Manager;
}

void UVornicGlobalRpcCaller::Server_ShareBackExecution_Implementation(bool bSuccess, int64 InContextID)
{
	// A negative ID ends here, before AcceptResult, so it brings no refusal warning. Zero is
	// treated as an ordinary ID.
	if (InContextID < 0)
	{
		return;
	}
	UVornicLuaExecutionManager* Manager = AcceptResult(InContextID, TEXT("Share-back result"));
	if (!Manager)
	{
		return;
	}
	// The execution value comes first and the results follow. The order is what the waiting
	// context receives, so a new value must not be slipped in between.
	Manager->ServerFinishedExecutionContext(bSuccess, {MakeValue<FExecutionData>(), MakeValue<FBooleanData>(bSuccess)}, InContextID);
}

void UVornicGlobalRpcCaller::Server_AfterSaveExcution_Implementation(AVornicController* /*Controller*/, bool bSuccess, int64 InContextID)
{
	if (InContextID < 0)
	{
		return;
	}
	UVornicLuaExecutionManager* Manager = AcceptResult(InContextID, TEXT("Save result"));
	if (!Manager)
	{
		return;
	}
	// The controller among the outputs is the relay's owner, the same one AcceptResult checked,
	// and not the one named in the call.
	Manager->ServerFinishedExecutionContext(bSuccess,
		{MakeValue<FExecutionData>(), MakeValue<FPlayerControllerData>(GetOwningController()), MakeValue<FBooleanData>(bSuccess)}, InContextID);
}

void UVornicGlobalRpcCaller::Server_AfterScreenshot_Implementation(AVornicController* /*Controller*/, const FString& FileName, bool bSuccess,
	int64 InContextID)
{
	UVornicLuaExecutionManager* Manager = AcceptResult(InContextID, TEXT("Screenshot result"));
	if (!Manager)
	{
		return;
	}
	SettleRoomResult(this, InContextID, [&](FJsonObject& Result) {
		// The file name goes on as the client sent it, while the recording call below cuts it to
		// the bare name.
		Result.SetStringField(TEXT("file"), FileName);
		Result.SetBoolField(TEXT("ok"), bSuccess);
	});
	Manager->ServerFinishedExecutionContext(bSuccess,
		{MakeValue<FExecutionData>(), MakeValue<FStringData>(FileName), MakeValue<FBooleanData>(bSuccess)}, InContextID);
}

void UVornicGlobalRpcCaller::Server_AfterStopRecrding_Implementation(AVornicController* /*Controller*/, const FString& FileName, int64 InContextID)
{
	UVornicLuaExecutionManager* Manager = AcceptResult(InContextID, TEXT("Recording result"));
	if (!Manager)
	{
		return;
	}
	// Cuts the folders of the client's machine: "Videos/Room/a.mp4" becomes "a.mp4". The room and
	// the context are given the same short name.
	const FString CleanName = FPaths::GetCleanFilename(FileName);
	SettleRoomResult(this, InContextID, [&](FJsonObject& Result) { Result.SetStringField(TEXT("file"), CleanName); });
	// This call carries no success flag, so an accepted report always finishes the context as a
	// success.
	Manager->ServerFinishedExecutionContext(true, {MakeValue<FExecutionData>(), MakeValue<FStringData>(CleanName)}, InContextID);
}

void UVornicGlobalRpcCaller::Server_AfterStartRecording_Implementation(bool bSuccess, int64 InContextID)
{
	UVornicLuaExecutionManager* Manager = AcceptResult(InContextID, TEXT("Recording start result"));
	if (!Manager)
	{
		return;
	}
	// A failed start settles the room's result too, with "ok" false, so that the result does not
	// stay owed.
	SettleRoomResult(this, InContextID, [&](FJsonObject& Result) { Result.SetBoolField(TEXT("ok"), bSuccess); });
	Manager->ServerFinishedExecutionContext(bSuccess, {MakeValue<FExecutionData>(), MakeValue<FBooleanData>(bSuccess)}, InContextID);
}

void UVornicGlobalRpcCaller::Server_AfterUploadMediaExecution_Implementation(const FVornicLuaHttpRequestData& RequestData, bool bSuccess,
	int64 InContextID)
{
	if (InContextID < 0)
	{
		return;
	}
	UVornicLuaExecutionManager* Manager = AcceptResult(InContextID, TEXT("Upload result"));
	if (!Manager)
	{
		return;
	}
	SettleRoomResult(this, InContextID, [&](FJsonObject& Result) {
		Result.SetBoolField(TEXT("ok"), bSuccess);
		Result.SetNumberField(TEXT("code"), RequestData.ResponseCode);
		Result.SetStringField(TEXT("body"), RequestData.ResponseContentAsString);
	});
	// The run's own copy of the answer: it lives while the run's values (and its script) refer to it.
	UVornicLuaHttpRequest* Request = VornicScriptObject::Make<UVornicLuaHttpRequest>(this);
	// RequestData refers to the call's argument, which does not outlive the call. The copy must be
	// made before the context gets the object.
	Request->RequestData = RequestData;
	Manager->ServerFinishedExecutionContext(bSuccess,
		{MakeValue<FExecutionData>(), MakeValue<FGenericUObjectPointerData>(Request), MakeValue<FBooleanData>(bSuccess)}, InContextID);
}

void UVornicGlobalRpcCaller::Server_ClientFinishedExecutionContext_Implementation(AVornicController* /*Controller*/, bool bSuccess, int64 InContextID)
{
	UVornicLuaExecutionManager* Manager = AcceptResult(InContextID, TEXT("Client finish"), true);
	if (!Manager)
	{
		return;
	}
	// Passes the controller along, since this reports one player's finish; the other calls here
	// finish the context with output values.
	Manager->ClientFinishedExecutionContext(GetOwningController(), bSuccess, InContextID);
}
