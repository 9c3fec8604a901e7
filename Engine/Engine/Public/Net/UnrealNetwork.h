// Replicated property registration: GetLifetimeReplicatedProps lists the properties of a class that
// the net driver sends, each with the condition that decides which connections receive it and the
// policy of its rep-notify function.
#pragma once

#include "CoreMinimal.h"
#include "UObject/NameTypes.h"

class UClass;
class UFunction;
class UObject;

enum ELifetimeCondition : uint8
{
	COND_None = 0,
	// Only in the first update of the object to a connection.
	COND_InitialOnly,
	// Only to the connection that owns the actor.
	COND_OwnerOnly,
	// To every connection except the owner's.
	COND_SkipOwner,
	// Only to connections where the actor is a simulated proxy.
	COND_SimulatedOnly,
	// Only to the connection where the actor is an autonomous proxy.
	COND_AutonomousOnly,
	COND_SimulatedOrPhysics,
	COND_InitialOrOwner,
	// Switched on and off by the object in PreReplication (DOREPLIFETIME_ACTIVE_OVERRIDE).
	COND_Custom,
	COND_ReplayOrOwner,
	COND_ReplayOnly,
	COND_SimulatedOnlyNoReplay,
	COND_SimulatedOrPhysicsNoReplay,
	COND_SkipReplay,
	COND_Dynamic,
	COND_Never,
	COND_Max,
};

enum ELifetimeRepNotifyCondition : uint8
{
	// The notify runs when the received value differs from the local one.
	REPNOTIFY_OnChanged = 0,
	// The notify runs for every received value.
	REPNOTIFY_Always = 1,
};

struct FDoRepLifetimeParams
{
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
	bool bIsPushBased = false;
};

struct FLifetimeProperty
{
	FName PropertyName;
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;

	FLifetimeProperty() = default;
	FLifetimeProperty(FName InName, ELifetimeCondition InCondition, ELifetimeRepNotifyCondition InNotify)
		: PropertyName(InName), Condition(InCondition), RepNotifyCondition(InNotify)
	{
	}
	bool operator==(const FLifetimeProperty& Other) const { return PropertyName == Other.PropertyName; }
};

// Custom conditions: an object switches its COND_Custom properties on or off before each update.
class ENGINE_API IRepChangedPropertyTracker
{
public:
	virtual ~IRepChangedPropertyTracker() = default;
	virtual void SetCustomIsActiveOverride(UObject* OwningObject, FName PropertyName, bool bIsActive) = 0;
};

// The tracker the net driver hands to PreReplication; a property without an override is active.
class ENGINE_API FRepChangedPropertyTracker : public IRepChangedPropertyTracker
{
public:
	void SetCustomIsActiveOverride(UObject* OwningObject, FName PropertyName, bool bIsActive) override;
	bool IsActive(FName PropertyName) const;
	void Reset() { Overrides.Reset(); }

private:
	TMap<FName, bool> Overrides;
};

namespace UE::Net
{
	// Adds (or updates) the entry of a property of Class; an unknown name is logged and ignored.
	ENGINE_API void RegisterReplicatedLifetimeProperty(const UClass* Class, FName PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps,
		const FDoRepLifetimeParams& Params);
	// Removes a property registered by a base class.
	ENGINE_API void DisableReplicatedLifetimeProperty(FName PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps);

	// For replicated sub-objects that are not components: their remote calls take the callspace of
	// the actor they belong to and travel on its channel. Call these from the object's
	// GetFunctionCallspace and CallRemoteFunction overrides.
	ENGINE_API int32 GetSubobjectFunctionCallspace(UObject* SubObject, UFunction* Function);
	ENGINE_API bool CallSubobjectRemoteFunction(UObject* SubObject, UFunction* Function, void* Parms);
}

#define DOREPLIFETIME_WITH_PARAMS(c, v, params) \
	{ \
		static_assert(sizeof(decltype(c::v)) > 0, "replicated member"); \
		UE::Net::RegisterReplicatedLifetimeProperty(c::StaticClass(), FName(TEXT(#v)), OutLifetimeProps, params); \
	}

#define DOREPLIFETIME(c, v) DOREPLIFETIME_WITH_PARAMS(c, v, FDoRepLifetimeParams())

#define DOREPLIFETIME_CONDITION(c, v, cond) \
	{ \
		FDoRepLifetimeParams DoRepParams_; \
		DoRepParams_.Condition = cond; \
		DOREPLIFETIME_WITH_PARAMS(c, v, DoRepParams_); \
	}

#define DOREPLIFETIME_CONDITION_NOTIFY(c, v, cond, rncond) \
	{ \
		FDoRepLifetimeParams DoRepParams_; \
		DoRepParams_.Condition = cond; \
		DoRepParams_.RepNotifyCondition = rncond; \
		DOREPLIFETIME_WITH_PARAMS(c, v, DoRepParams_); \
	}

#define DOREPLIFETIME_WITH_PARAMS_FAST(c, v, params) DOREPLIFETIME_WITH_PARAMS(c, v, params)

#define DISABLE_REPLICATED_PROPERTY(c, v) UE::Net::DisableReplicatedLifetimeProperty(FName(TEXT(#v)), OutLifetimeProps)

// Inside PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker).
#define DOREPLIFETIME_ACTIVE_OVERRIDE(c, v, active) ChangedPropertyTracker.SetCustomIsActiveOverride(this, FName(TEXT(#v)), (active))
