/*
 * Implements two graph responses that finish their run later than the call that starts it: one
 * asks the OpenAI models endpoint whether a key is accepted, the other stops an agent's listening
 * and waits for the transcription. Both carry the execution context into the callback and resume
 * it with ContinueRun, giving output 0's own data first and the result last. The transcription
 * comes either from the agent on this machine or, in a room, through a keyed room result, and both
 * ways end in OnSTTResponseReceived.
 */
#include "AI/VornicAiAgent.h"
#include "AI/VornicAiModels.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "CappedResponseBody.h"
#include "Characters/VornicController.h"
#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "HttpModule.h"
#include "Interfaces/IHttpResponse.h"
#include "System/VornicViewerGameState.h"

void UVornicDynamicResponseValidAiKey::Execute(const FVornicExecutionContextPtr& Context)
{
	SendValidationRequest(Context);
}

void UVornicDynamicResponseValidAiKey::SendValidationRequest(const FVornicExecutionContextPtr& Context)
{
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	// BindUObject holds the node weakly, so a reply that arrives after the node is gone is
	// dropped. The context travels as payload and tells the handler which run to resume.
	Request->OnProcessRequestComplete().BindUObject(this, &UVornicDynamicResponseValidAiKey::OnValidationResponseReceived, Context);
	const AVornicApiKeyManager* Keys = IsValid(GameState) ? GameState->ApiKeyManagerActor : nullptr;
	// The key is the user's secret: it goes into this request's header and nowhere else.
	const FString Key = IsValid(Keys) ? Keys->GetOpenAIKey() : FString();
	Request->SetURL(VornicAi::OpenAiBaseUrl() + TEXT("/v1/models"));
	Request->SetVerb(TEXT("GET"));
	// Without a key manager the key is empty and the request is still sent, so the outcome comes
	// through the same callback.
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Key);
	// Only the status counts: the list of models is kept no larger than a listing, and a longer one
	// fails the check.
	FCappedResponseBody::Attach(*Request, FCappedResponseBody::ListBytes);
	Request->ProcessRequest();
}

void UVornicDynamicResponseValidAiKey::OnValidationResponseReceived(FHttpRequestPtr /*Request*/, FHttpResponsePtr Response, bool bConnectedSuccessfully,
	FVornicExecutionContextPtr Context)
{
	// A refused key (status 401), a lost connection and a missing response all become false, and
	// the run is continued with that value.
	const bool bValid = bConnectedSuccessfully && Response && Response->GetResponseCode() == 200;
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	ContinueRun(Context, {First ? First->Data : nullptr, MakeDynamicData<FBooleanData>(bValid)}, 0);
}

void UVornicDynamicResponseAiAgentStopListenWithText::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	const TOptional<FString> AgentName = ResolveDynamicString(Inputs.IsValidIndex(1) ? Inputs[1] : nullptr);
	if (!AgentName || !Context)
	{
		return;
	}
	const FVornicTargetedUsers Targets = ResolveTargetedUsers(Inputs.IsValidIndex(2) ? Inputs[2] : nullptr);
	// The context's id doubles as the request id, which lets a transcription be matched to the run
	// that asked for it.
	const int64 RequestId = Context->ExecutionContextID;
	AVornicAiAgent* Agent = IsValid(GameState) ? GameState->GetAiAgent(*AgentName) : nullptr;
	TWeakObjectPtr<UVornicDynamicResponseAiAgentStopListenWithText> Weak(this);

	// Alone: the agent's own transcription of this request completes the run.
	auto WaitAlone = [&](AVornicController* Controller) {
		if (!Agent)
		{
			return;
		}
		Agent->StopListen(Controller, RequestId);
		UVornicOpenAiSttHttpRequest* Transcriber = Agent->SpeechToTextManager;
		if (!Transcriber)
		{
			return;
		}
		// The subscription ends with the transcription it waited for.
		const TSharedRef<FDelegateHandle> Handle = MakeShared<FDelegateHandle>();
		// The lambda needs the handle to end its own subscription, but the handle exists only once
		// AddWeakLambda returns. The shared box is captured first and read when the lambda fires.
		TWeakObjectPtr<UVornicOpenAiSttHttpRequest> WeakTranscriber(Transcriber);
		*Handle = Transcriber->OnTranscribedForRequest.AddWeakLambda(this, [Weak, WeakTranscriber, Handle, Context](FString Text, int64 Id) {
			// Text for another id leaves the subscription in place: run 7 ignores the text of run
			// 8 and keeps waiting.
			if (Id != Context->ExecutionContextID)
			{
				return;
			}
			if (UVornicOpenAiSttHttpRequest* Owner = WeakTranscriber.Get())
			{
				Owner->OnTranscribedForRequest.Remove(*Handle);
			}
			if (Weak.IsValid())
			{
				Weak->OnSTTResponseReceived(Text, Id, Context);
			}
		});
	};

	UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetRoomResults(this);
	// An input that targets no users takes the local path even inside a room.
	if (!Targets.bFound)
	{
		WaitAlone(Targets.Controller);
		return;
	}
	if (Room)
	{
		// One transcription for the room, named after the speaker when there is one.
		const int32 Peer = Room->PeerIdOf(Targets.Speaker);
		// A speaker with peer id 3 gives the base "aistt|3"; no speaker, or one the room does not
		// know (-1), gives plain "aistt".
		const FString Key = Room->NextResultKey(Targets.Speaker && Peer != -1 ? FString::Printf(TEXT("aistt|%d"), Peer) : FString(TEXT("aistt")));
		// Only a machine that controls the targeted user locally stops the agent; AwaitResult
		// below is called whether or not this one does.
		if (Agent && Targets.Controller && Targets.Controller->IsLocalController())
		{
			// Set before StopListen, so the agent already has the key when listening ends.
			Agent->SetRoomSpeechKey(RequestId, Key);
			Agent->StopListen(Targets.Controller, RequestId);
		}
		Room->AwaitResult(Key, [Weak, RequestId, Context](const TSharedRef<FJsonObject>& Result) {
			if (Weak.IsValid())
			{
				Weak->OnSTTResponseReceived(VornicCollab::JsonString(Result, TEXT("text"), FString()), RequestId, Context);
			}
		});
		return;
	}
	if (Targets.Controller)
	{
		WaitAlone(Targets.Controller);
		return;
	}
	// Users are targeted but none is here, and there is no room to wait for.
	OnSTTResponseReceived(FString(), RequestId, Context);
}

void UVornicDynamicResponseAiAgentStopListenWithText::OnSTTResponseReceived(const FString& Text, int64 RequestId, FVornicExecutionContextPtr Context)
{
	if (!Context || RequestId != Context->ExecutionContextID)
	{
		return;
	}
	// The inputs are resolved again because the text comes later than Execute. The outputs keep
	// the input order, with the text added as the fourth value.
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	ContinueRun(Context, {First ? First->Data : nullptr, Inputs.IsValidIndex(1) ? Inputs[1] : nullptr, Inputs.IsValidIndex(2) ? Inputs[2] : nullptr,
		MakeDynamicData<FStringData>(Text)}, 0);
}
