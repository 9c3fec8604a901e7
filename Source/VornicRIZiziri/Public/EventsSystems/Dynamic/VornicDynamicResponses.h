// The response nodes of the dynamic event graph: flow control, delay and loop, cloud attributes,
// hand attachment, the AI key and agent, learning reports and the Lua script response (the fallback
// of every response name the graph does not know).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicResponse.h"
#include "Interfaces/IHttpRequest.h"
#include "LuaHelpers/VornicLuaBinding.h"
#include "TimerManager.h"
#include "VornicDynamicResponses.generated.h"

class AVornicAnimationSequence;
class AVornicController;
class AVornicTransformNode;

struct lua_State;

// Continues on output 0 when input 1 is true, on output 1 when it is false; nothing when empty.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseBranch : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
};

// Evaluates input 1's text as a Lua expression in the scene's Lua environment and continues on
// output 0 when it is true in Lua's sense, on output 1 otherwise; nothing when it fails.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseBranchOnExpression : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;

	// The chunk that defines the global Evaluate(Expression).
	static const TCHAR* const EvaluateChunk;
};

// Fires output 0, then output 1, with one new context.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseDoThen : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
};

// Continues once, input 1 seconds later, on the room clock.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseDelay : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override;
	void OnTimerFinish(uint64 TimerNumber, FVornicExecutionContextPtr Context, TArray<FVornicDynamicDataPtr> Inputs);

	// The callbacks scheduled and not yet run.
	TMap<uint64, FSimpleDelegate> PendingTimers;
	uint64 TimerCounter = 0;
};

// One running loop of a loop node.
struct FLoopData
{
	FSimpleDelegate RoundCallback;
	int32 CurrentRound = 0;
	double RoundDelay = 0.0;
	int32 RoundCount = 0;
	FTimerHandle TimerHandle;
	FVornicExecutionContextPtr Context;
	bool bPacedByRoomClock = false;
	double StartTime = 0.0;
};

// Runs output 0 input 1 times, input 2 seconds apart (the first round one pause after the start),
// then output 4.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseLoop : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override;
	void OnRoundDelayTimer(uint64 LoopNumber);

	TMap<uint64, FLoopData> ActiveLoops;
	uint64 LoopCounter = 0;
};

// Writes an attribute that the web service keeps per user, per content item or both; continues
// once per outcome with whether it was written. Only the room's host (or a solo viewer) writes.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseSetCloudAttribute : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override { Super::BeginDestroy(); }
	void SendRequest(const FString& ContentGuid, int32 UserId, const FString& Key, const FString& Value, bool bRequireUser, const FVornicExecutionContextPtr& Context);
	void OnSetValueSuccess(FVornicExecutionContextPtr Context);
	void OnSetValueFailed(const FString& Error, FVornicExecutionContextPtr Context);
};

// Reads such an attribute; continues once per outcome with the value (empty text on failure).
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseGetCloudAttribute : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override { Super::BeginDestroy(); }
	void SendRequest(const FString& ContentGuid, int32 UserId, const FString& Key, bool bRequireUser, const FVornicExecutionContextPtr& Context);
	void OnGetValueSuccess(const FString& Value, FVornicExecutionContextPtr Context);
	void OnGetValueFailed(const FString& Error, FVornicExecutionContextPtr Context);
};

// Puts scene nodes into a user's virtual hand on that user's own machine: at once when the user's
// hand tracking is on, else as soon as it comes on (one waiting request per node; a new run
// replaces it). Continues the run at once with whether the attach was made (or, on a machine that
// acts for no targeted user, whether any user was targeted).
UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicDynamicResponseHandAttach : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override;
	// The attach itself; false when the controller's pawn is no VR character.
	virtual bool PerformAttach(AVornicController* Controller, uint64 HandMask, const TSet<TWeakObjectPtr<AVornicTransformNode>>& Nodes,
		AVornicAnimationSequence* Sequence)
	{
		(void)Controller, (void)HandMask, (void)Nodes, (void)Sequence;
		return false;
	}
	void OnUserHandTrackingChanged(bool bEnabled);
	// Ends the waiting request and its subscription.
	void ClearPending();

	TWeakObjectPtr<AVornicController> PendingController;
	uint64 PendingHand = 0;
	TSet<TWeakObjectPtr<AVornicTransformNode>> PendingNodes;
	TWeakObjectPtr<AVornicAnimationSequence> PendingSequence;
	FDelegateHandle HandTrackingHandle;

protected:
	// The kind takes a sequence input (input 4).
	virtual bool TakesSequence() const { return false; }
};

// Fastens the nodes to the hand socket of the mask's lowest hand point.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseAttachToHand : public UVornicDynamicResponseHandAttach
{
	GENERATED_BODY()

public:
	virtual bool PerformAttach(AVornicController* Controller, uint64 HandMask, const TSet<TWeakObjectPtr<AVornicTransformNode>>& Nodes,
		AVornicAnimationSequence* Sequence) override;
};

// Binds the nodes to the hand point of the mask's highest point with a sequence that plays while
// they are held.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseAttachSequenceToHand : public UVornicDynamicResponseHandAttach
{
	GENERATED_BODY()

public:
	virtual bool PerformAttach(AVornicController* Controller, uint64 HandMask, const TSet<TWeakObjectPtr<AVornicTransformNode>>& Nodes,
		AVornicAnimationSequence* Sequence) override;

protected:
	virtual bool TakesSequence() const override { return true; }
};

// Asks the AI provider for its model list with the scene's OpenAI key and continues with whether
// the key was accepted (status 200).
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseValidAiKey : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override { Super::BeginDestroy(); }
	void SendValidationRequest(const FVornicExecutionContextPtr& Context);
	void OnValidationResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully, FVornicExecutionContextPtr Context);
};

// Ends a user's push-to-talk turn with a named AI agent and continues the run with the words the
// agent transcribed. In a room the transcription is made once, on the speaker's machine, and shared
// as a room result, so every machine continues with the same text.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseAiAgentStopListenWithText : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override { Super::BeginDestroy(); }
	// Completes the execution of that context with the text; a request id of another context is
	// ignored.
	void OnSTTResponseReceived(const FString& Text, int64 RequestId, FVornicExecutionContextPtr Context);
};

// Reports that a named activity was completed, with a score and a duration, as a learning record;
// continues at once without waiting for the answer.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseReport : public UVornicDynamicResponseBase
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
};

// Reports a score with its outcome ("Scored", "Passed" or "Failed") as a learning record.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseReportScore : public UVornicDynamicResponseBase
{
	GENERATED_BODY()

public:
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
};

// Runs a Lua function of the scene's Lua environment with the node's input values and turns its
// results into the node's outputs; the graph's general-purpose response. A node that controls
// execution gets the run's context as its first argument and may park the run until an operation
// reports back through the Lua execution manager.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseScript : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	// Takes the built-in source of the node's type when the diagram carries none.
	virtual void FinalizeLoad() override;
	// Calls the function once per combination of the (sliced or reduced) input values.
	virtual void Execute(const FVornicExecutionContextPtr& Context) override;
	virtual void BeginDestroy() override;

	// Calls the Lua function once: the node's own on a first call, the context's override on a resumed one.
	void CallScript(const FVornicExecutionContextPtr& Context, TArray<FVornicDynamicDataPtr> Arguments, bool bFirstCall);
	// Fills Arguments with the current combination of the lists (none for an empty list) and moves the
	// cursors on, the first turning fastest; false once the last combination was taken.
	static bool GetNextArgsCombination(const TArray<TArray<FVornicDynamicDataPtr>>& Lists, TArray<FVornicDynamicDataPtr>& Arguments, TArray<int32>& Cursors);

	// Value conversions between the graph and Lua.
	bool ValidateData(lua_State* L, int32 InputIndex, const FVornicDynamicDataPtr& Value) const;
	// Pushes one Lua value for the input (nothing for an execution value).
	void PushData(lua_State* L, int32 InputIndex, const FVornicDynamicDataPtr& Value, bool bUseDeclaredType);
	// Result ResultIndex of the call (whose NumResults results start at stack index FirstResult) as a
	// value of the port type; none when there is no such result or it does not convert.
	FVornicDynamicDataPtr GetReturnValueData(lua_State* L, int32 FirstResult, int32 NumResults, int32 ResultIndex, EDynamicPortDataType PortType) const;
	TArray<FVornicDynamicDataPtr> Slice(const FVornicDynamicDataPtr& Value) const;
	FVornicDynamicDataPtr Reduce(const FVornicDynamicDataPtr& Value) const;
	void ClearTempData();
	// The current members of the user query a user query value names; none when it is not kept.
	TArray<class AVornicController*> UserQueryMembers(const FVornicDynamicDataPtr& Value) const;

	// The built-in sources by node type name (compared ignoring case).
	static const TMap<FString, FString>& InternalScripts();

	// Temporary values of the current call: JSON wrappers (this node's, marked for the collector when
	// the call ends), and the colours and transforms lent to the script (all read as nil in Lua once
	// released).
	UPROPERTY()
	TArray<UObject*> TempLuaUObjects;
	TArray<TSharedPtr<VornicLua::FStructValue>> TempLuaColors;
	TArray<TSharedPtr<VornicLua::FStructValue>> TempLuaTransforms;
};
