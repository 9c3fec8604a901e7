// The base of the graph responses: nodes that act when a run reaches their execution input (input
// 0) and usually continue the run through one of their execution outputs with a new context.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "Misc/Optional.h"
#include "VornicDynamicResponse.generated.h"

// The users a user input targets, as this machine sees them.
struct FVornicTargetedUsers
{
	// The user this machine acts for: a user value's controller, else the local user among the
	// targeted ones (null when none of them is controlled here).
	class AVornicController* Controller = nullptr;
	// The one targeted user; null for none or several.
	class AVornicController* Speaker = nullptr;
	// Some user is targeted.
	bool bFound = false;
	// The input is a user value, a user reference or a user query.
	bool bUserInput = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponse : public UVornicDynamicNode
{
	GENERATED_BODY()

public:
	// Binds Execute (once) to the execution output that feeds input 0.
	virtual void StaticPass() override;
	// Runs the response for one step of a run (the base does nothing).
	virtual void Execute(const FVornicExecutionContextPtr& /*Context*/) {}

	// One value per input port, in port order: Dynamic inputs pulled for the run, Live and Static
	// inputs their port value, anything else none.
	TArray<FVornicDynamicDataPtr> ResolveDynamicData(const FVornicExecutionContextPtr& Context);
	// A number, an integer or a NUMBER scene variable as a number.
	TOptional<double> ResolveDynamicNumber(const FVornicDynamicDataPtr& Value) const;
	// A text, a number, an integer or a STRING or NUMBER scene variable as text.
	TOptional<FString> ResolveDynamicString(const FVornicDynamicDataPtr& Value) const;

	// A context that continues the run: a new one carrying the incoming one's recorded values, with
	// Recorded as this node's entry.
	FVornicExecutionContextPtr MakeContinuation(const FVornicExecutionContextPtr& Incoming, TArray<FVornicDynamicDataPtr> Recorded) const;
	// Continues the run: MakeContinuation, then fires output OutputIndex with it.
	FVornicExecutionContextPtr ContinueRun(const FVornicExecutionContextPtr& Incoming, TArray<FVornicDynamicDataPtr> Recorded, int32 OutputIndex);
	// Fires an execution output with a context; an output the node lacks fires nothing.
	void FireOutput(int32 OutputIndex, const FVornicExecutionContextPtr& Context) const;
	// The current values of output ports 0 and 1 (the entry flow responses record).
	TArray<FVornicDynamicDataPtr> FirstTwoOutputValues() const;

	// The host user's controller as the world's user-query manager knows it (null when there is
	// none, wherever it is controlled), and every live user's, in the world's order.
	static class AVornicController* GetHostUser(const UWorld* World);
	static TArray<class AVornicController*> GetAllUsers(const UWorld* World);
	// The live members of the scene's user query under the key, in peer-id order; none for an
	// unknown key.
	TArray<class AVornicController*> QueryMembers(const FVornicGUID& Key) const;
	// A user value names its controller; "Host" the host user, "All" every user (compared ignoring
	// case); a user query its current members; "None", other texts and other values no one.
	FVornicTargetedUsers ResolveTargetedUsers(const FVornicDynamicDataPtr& Value) const;

	// Responses that run inside one another's firing at most this deep; a deeper step (a cycle of
	// execution connections) is dropped.
	static constexpr int32 MaxNestedExecutions = 200;

private:
	void OnExecute(const FVornicExecutionContextPtr& Context);
};

// The base of the learning-report responses: the organisation written into their statements.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseBase : public UVornicDynamicResponse
{
	GENERATED_BODY()

public:
	int32 GetOrganizationID() const;
	bool ShouldWriteOrganizationID() const;
};
