#include "Tools/VornicResourcesUtils.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"

AVornicResourcesUtils::AVornicResourcesUtils()
{
	bReplicates = true;
}

UVornicGlobalRpcCaller* AVornicResourcesUtils::GetLocalRelay() const
{
	const UWorld* World = GetWorld();
	AVornicController* Local = World ? Cast<AVornicController>(World->GetFirstPlayerController()) : nullptr;
	return IsValid(Local) ? Local->GetGlobalRpcCaller() : nullptr;
}

bool AVornicResourcesUtils::OnScreenshotFinished(const FString& FileName, bool bSuccess, int64 ContextID) const
{
	UVornicGlobalRpcCaller* Relay = GetLocalRelay();
	if (Relay)
	{
		Relay->Server_AfterScreenshot(Relay->GetOwningController(), FileName, bSuccess, ContextID);
	}
	return Relay != nullptr;
}

bool AVornicResourcesUtils::OnRecordingStarted(bool bSuccess, int64 ContextID) const
{
	UVornicGlobalRpcCaller* Relay = GetLocalRelay();
	if (Relay)
	{
		Relay->Server_AfterStartRecording(bSuccess, ContextID);
	}
	return Relay != nullptr;
}

bool AVornicResourcesUtils::OnRecordingStopped(const FString& FileName, int64 ContextID) const
{
	UVornicGlobalRpcCaller* Relay = GetLocalRelay();
	if (Relay)
	{
		Relay->Server_AfterStopRecrding(Relay->GetOwningController(), FileName, ContextID);
	}
	return Relay != nullptr;
}

bool AVornicResourcesUtils::OnUploadFinished(const FVornicLuaHttpRequestData& RequestData, bool bSuccess, int64 ContextID) const
{
	UVornicGlobalRpcCaller* Relay = GetLocalRelay();
	if (Relay)
	{
		Relay->Server_AfterUploadMediaExecution(RequestData, bSuccess, ContextID);
	}
	return Relay != nullptr;
}

bool AVornicResourcesUtils::OnDownloadFinished(bool bSuccess, int64 ContextID) const
{
	UVornicGlobalRpcCaller* Relay = GetLocalRelay();
	if (Relay)
	{
		Relay->Server_ClientFinishedExecutionContext(Relay->GetOwningController(), bSuccess, ContextID);
	}
	return Relay != nullptr;
}

bool AVornicResourcesUtils::OnBlendingFinished(bool bSuccess, int64 ContextID) const
{
	return OnDownloadFinished(bSuccess, ContextID);
}
