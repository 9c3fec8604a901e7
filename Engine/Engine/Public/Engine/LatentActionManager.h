// Latent actions: operations that finish over several frames (delays, moves) and then call a
// function on their target by name. They are found by target object and UUID.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "LatentActionManager.generated.h"

// Where a latent action reports when it finishes: the target, the function to call by name and
// the link (an integer the function receives when it takes one).
USTRUCT(BlueprintType)
struct ENGINE_API FLatentActionInfo
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Linkage = -1;

	UPROPERTY()
	int32 UUID = -1;

	UPROPERTY()
	FName ExecutionFunction;

	UPROPERTY()
	TObjectPtr<UObject> CallbackTarget;

	FLatentActionInfo() = default;
	FLatentActionInfo(int32 InLinkage, int32 InUUID, const TCHAR* InFunctionName, UObject* InCallbackTarget)
		: Linkage(InLinkage), UUID(InUUID), ExecutionFunction(InFunctionName), CallbackTarget(InCallbackTarget)
	{
	}
};

// What an action's update reports: whether it is done and which links to fire.
class ENGINE_API FLatentResponse
{
public:
	explicit FLatentResponse(float InDeltaTime) : DeltaTime(InDeltaTime) {}

	FLatentResponse& DoneIf(bool Condition)
	{
		if (Condition)
		{
			bRemoveAction = true;
		}
		return *this;
	}
	FLatentResponse& TriggerLink(FName InExecutionFunction, int32 InLinkID, const FWeakObjectPtr& InCallbackTarget)
	{
		if (InLinkID != -1 && InExecutionFunction != NAME_None)
		{
			LinksToExecute.Add(FExecutionInfo{InExecutionFunction, InLinkID, InCallbackTarget});
		}
		return *this;
	}
	FLatentResponse& FinishAndTriggerIf(bool Condition, FName InExecutionFunction, int32 InLinkID, const FWeakObjectPtr& InCallbackTarget)
	{
		if (Condition)
		{
			bRemoveAction = true;
			TriggerLink(InExecutionFunction, InLinkID, InCallbackTarget);
		}
		return *this;
	}
	float ElapsedTime() const { return DeltaTime; }

	struct FExecutionInfo
	{
		FName ExecutionFunction;
		int32 LinkID = -1;
		FWeakObjectPtr CallbackTarget;
	};

	bool bRemoveAction = false;
	TArray<FExecutionInfo> LinksToExecute;

private:
	float DeltaTime = 0.f;
};

// One latent action; the manager owns it and deletes it when it reports done or its object dies.
class ENGINE_API FPendingLatentAction
{
public:
	FPendingLatentAction() = default;
	virtual ~FPendingLatentAction() = default;

	virtual void UpdateOperation(FLatentResponse& Response) { Response.DoneIf(true); }
	// The object that owns the action has been destroyed.
	virtual void NotifyObjectDestroyed() {}
	// The action was removed before it finished.
	virtual void NotifyActionAborted() {}
	virtual FString GetDescription() const { return FString(); }
};

// Runs the latent actions of a world, once per frame for each object.
class ENGINE_API FLatentActionManager
{
public:
	FLatentActionManager() = default;
	~FLatentActionManager();
	FLatentActionManager(const FLatentActionManager&) = delete;
	FLatentActionManager& operator=(const FLatentActionManager&) = delete;

	// Takes ownership of NewAction, registered for InActionObject under UUID.
	void AddNewAction(UObject* InActionObject, int32 UUID, FPendingLatentAction* NewAction);
	// The action of this object with this UUID and type, or null.
	template <typename ActionType>
	ActionType* FindExistingAction(UObject* InActionObject, int32 UUID)
	{
		return static_cast<ActionType*>(FindExistingActionBase(InActionObject, UUID));
	}
	FPendingLatentAction* FindExistingActionBase(UObject* InActionObject, int32 UUID) const;
	// Aborts and deletes every action of the object.
	void RemoveActionsForObject(TWeakObjectPtr<UObject> InObject);
	int32 GetNumActionsForObject(TWeakObjectPtr<UObject> InObject) const;
	// Updates the actions of InObject, or of every object when null; each object's actions run at
	// most once per frame.
	void ProcessLatentActions(UObject* InObject, float DeltaTime);
	// Starts a new frame for the once-per-frame rule.
	void BeginFrame();
	int32 GetNumActions() const;

private:
	struct FEntry
	{
		FWeakObjectPtr Object;
		const UObject* RawObject = nullptr;
		int32 UUID = 0;
		FPendingLatentAction* Action = nullptr;
	};
	void TickEntries(const UObject* OnlyObject, float DeltaTime);

	TArray<FEntry> Entries;
	TSet<const UObject*> ProcessedThisFrame;
	bool bProcessingAll = false;
};
