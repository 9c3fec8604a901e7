// Sound recording of the resource utilities: the scene-wide start and stop (in a room only the host
// records; the others answer with its result), their local work on the recording component, and the
// answers through the local player's relay.
#include "Tools/VornicResourcesUtils.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Engine/World.h"
#include "Dom/JsonObject.h"
#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/Paths.h"
#include "Tools/VornicSoundRecordingComp.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicResourceRecording, Log, All);

// The component is made on first use and again if the old one is no longer valid. The start
// delegate is bound only in that branch, so repeated calls keep a single binding.
UVornicSoundRecordingComp* AVornicResourcesUtils::EnsureRecordingComp()
{
	if (!IsValid(SoundRecordingComp))
	{
		SoundRecordingComp = NewObject<UVornicSoundRecordingComp>(this, FName(TEXT("Sound Recording Comp")));
		SoundRecordingComp->RegisterComponent();
		// Every start is reported, whichever call made the component.
		TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
		// The delegate lives on the component and may fire late, so the lambda holds this actor
		// weakly and drops the report once it is gone.
		SoundRecordingComp->OnVoiceRecordingStarted.BindLambda([WeakThis](bool bStarted, int64 ContextID) {
			if (AVornicResourcesUtils* Self = WeakThis.Get())
			{
				Self->OnRecordingStarted(bStarted, ContextID);
			}
		});
	}
	return SoundRecordingComp;
}

// Returns true only if OnResult is now waiting for the host's answer. False tells the caller to do
// the local work itself: there is no session, the id is negative, or this machine is the host.
bool AVornicResourcesUtils::WaitForHostRecording(const TCHAR* Kind, int64 ContextID, TFunction<void(const TSharedRef<FJsonObject>&)> OnResult)
{
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetRoomResults(this);
	// This test comes before NextResultKey, so a call with a negative id takes no key.
	if (!Session || ContextID < 0)
	{
		return false;
	}
	// Every machine makes the same key for the same call.
	const FString ResultKey = Session->NextResultKey(Kind);
	if (Session->bIsRoomHost)
	{
		// The host records; its answer pays the room's result.
		Session->OweResult(ContextID, ResultKey);
		return false;
	}
	Session->AwaitResult(ResultKey, MoveTemp(OnResult));
	return true;
}

void AVornicResourcesUtils::RecordSound(int64 InContextID)
{
	// The start is reported through this machine's own player's relay.
	UVornicGlobalRpcCaller* Relay = GetLocalRelay();
	if (Relay)
	{
		UVornicLuaExecutionManager::ExpectResultFrom(Relay->GetOwningController(), InContextID);
	}
	// Without a relay this weak pointer is empty, and a result that arrives later is dropped.
	const TWeakObjectPtr<UVornicGlobalRpcCaller> WeakRelay(Relay);
	const bool bWaits = WaitForHostRecording(TEXT("mrec"), InContextID, [WeakRelay, InContextID](const TSharedRef<FJsonObject>& Result) {
		if (UVornicGlobalRpcCaller* Live = WeakRelay.Get())
		{
			Live->Server_AfterStartRecording(VornicCollab::JsonBool(Result, TEXT("ok"), false), InContextID);
		}
	});
	if (!bWaits)
	{
		RecordSound_Local(InContextID);
	}
}

void AVornicResourcesUtils::RecordSound_Local(int64 ContextID)
{
	EnsureRecordingComp();
	// The start runs a tick later, so the component is fetched again there and remade if it became
	// invalid meanwhile.
	NextTick([this, ContextID]() {
		if (UVornicSoundRecordingComp* Recorder = EnsureRecordingComp())
		{
			Recorder->StartRecording(ContextID);
		}
	});
}

void AVornicResourcesUtils::OnRecordingStarted(bool bStarted, int64 ContextID)
{
	if (UVornicGlobalRpcCaller* Relay = GetLocalRelay())
	{
		Relay->Server_AfterStartRecording(bStarted, ContextID);
	}
}

// On a waiting machine FileName goes unused: the path sent on is the "file" of the host's result.
void AVornicResourcesUtils::StopSoundRecording(AVornicController* User, const FString& FileName, int64 InContextID)
{
	UVornicLuaExecutionManager::ExpectResultFrom(User, InContextID);
	const TWeakObjectPtr<AVornicController> WeakUser(User);
	const bool bWaits = WaitForHostRecording(TEXT("mrecstop"), InContextID, [WeakUser, InContextID](const TSharedRef<FJsonObject>& Result) {
		AVornicController* Live = WeakUser.Get();
		if (UVornicGlobalRpcCaller* Relay = IsValid(Live) ? Live->GetGlobalRpcCaller() : nullptr)
		{
			Relay->Server_AfterStopRecrding(Live, VornicCollab::JsonString(Result, TEXT("file"), FString()), InContextID);
		}
	});
	if (!bWaits)
	{
		StopSoundRecording_Local(User, FileName, InContextID);
	}
}

void AVornicResourcesUtils::StopSoundRecording_Local(AVornicController* Controller, const FString& FileName, int64 ContextID)
{
	UVornicSoundRecordingComp* Recorder = EnsureRecordingComp();
	// Only the last part of the name counts: " takes/one.wav " is trimmed and cut to "one.wav"
	// before the resource path is looked up.
	const FString Target = GetResourcePath(FPaths::GetCleanFilename(FileName.TrimStartAndEnd()));
	TWeakObjectPtr<AVornicController> WeakController(Controller);
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	if (Target.IsEmpty())
	{
		UE_LOG(LogVornicResourceRecording, Warning, TEXT("Recording not stored: %s is no file name of the scene's resources"), *FileName);
	}
	// Bound before StopRecording, which finishes inside the call when there is no capture actor.
	// The component may report -1 as its id, so the second argument is ignored and the captured
	// ContextID answers the caller.
	Recorder->OnVoiceRecordingFinished.BindLambda([WeakThis, WeakController, ContextID](const FString& Path, int64) {
		AVornicResourcesUtils* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		// The answer waits a tick, so it comes after this function has returned even when the stop
		// finishes at once.
		Self->NextTick([WeakController, Path, ContextID]() {
			AVornicController* Live = WeakController.Get();
			UVornicGlobalRpcCaller* Relay = IsValid(Live) ? Live->GetGlobalRpcCaller() : nullptr;
			if (Relay)
			{
				Relay->Server_AfterStopRecrding(Live, Path, ContextID);
			}
		});
	});
	if (Target.IsEmpty())
	{
		// The empty path goes through the same delegate, so the caller still gets an answer to its
		// ContextID.
		Recorder->OnVoiceRecordingFinished.ExecuteIfBound(FString(), ContextID);
		return;
	}
	Recorder->StopRecording(Target);
}
