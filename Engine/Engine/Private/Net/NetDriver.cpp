// The framework side of networking: the driver's defaults, the hooks of the networking module and
// replicated property registration.
#include "Engine/NetDriver.h"

#include "Engine/NetConnection.h"
#include "Framework/EngineLog.h"
#include "Engine/PendingNetGame.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Net/UnrealNetwork.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

void UNetDriver::ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parameters, UObject* SubObject)
{
	(void)Parameters;
	(void)SubObject;
	UE_LOG(LogNet, Warning, TEXT("The net driver cannot send %s of %s"), Function ? *Function->GetName() : TEXT("None"),
		Actor ? *Actor->GetName() : TEXT("None"));
}

namespace UE::Net
{
	TFunction<UPendingNetGame*(FWorldContext&, const FURL&, FString&)>& FNetHooks::CreatePendingNetGame()
	{
		static TFunction<UPendingNetGame*(FWorldContext&, const FURL&, FString&)> Hook;
		return Hook;
	}

	TFunction<bool(UWorld*, const FURL&, FString&)>& FNetHooks::Listen()
	{
		static TFunction<bool(UWorld*, const FURL&, FString&)> Hook;
		return Hook;
	}

	void RegisterReplicatedLifetimeProperty(const UClass* Class, FName PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps,
		const FDoRepLifetimeParams& Params)
	{
		const FProperty* Property = Class ? Class->FindPropertyByName(PropertyName) : nullptr;
		if (Property == nullptr)
		{
			UE_LOG(LogNet, Warning, TEXT("Replicated property %s is not a reflected property of %s"), *PropertyName.ToString(),
				Class ? *Class->GetName() : TEXT("None"));
			return;
		}
		for (FLifetimeProperty& Existing : OutLifetimeProps)
		{
			if (Existing.PropertyName == PropertyName)
			{
				Existing.Condition = Params.Condition;
				Existing.RepNotifyCondition = Params.RepNotifyCondition;
				return;
			}
		}
		OutLifetimeProps.Add(FLifetimeProperty(PropertyName, Params.Condition, Params.RepNotifyCondition));
	}

	void DisableReplicatedLifetimeProperty(FName PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps)
	{
		for (FLifetimeProperty& Existing : OutLifetimeProps)
		{
			if (Existing.PropertyName == PropertyName)
			{
				Existing.Condition = COND_Never;
			}
		}
	}
}

namespace UE::Net
{
	int32 GetSubobjectFunctionCallspace(UObject* SubObject, UFunction* Function)
	{
		AActor* Owner = SubObject ? SubObject->GetTypedOuter<AActor>() : nullptr;
		return Owner ? Owner->GetFunctionCallspace(Function, nullptr) : FunctionCallspace::Local;
	}

	bool CallSubobjectRemoteFunction(UObject* SubObject, UFunction* Function, void* Parms)
	{
		AActor* Owner = SubObject ? SubObject->GetTypedOuter<AActor>() : nullptr;
		UWorld* World = Owner ? Owner->GetWorld() : nullptr;
		UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
		if (Driver == nullptr)
		{
			return false;
		}
		Driver->ProcessRemoteFunction(Owner, Function, Parms, SubObject);
		return true;
	}
}

void FRepChangedPropertyTracker::SetCustomIsActiveOverride(UObject* OwningObject, FName PropertyName, bool bIsActive)
{
	(void)OwningObject;
	Overrides.Add(PropertyName, bIsActive);
}

bool FRepChangedPropertyTracker::IsActive(FName PropertyName) const
{
	const bool* Found = Overrides.Find(PropertyName);
	return Found == nullptr || *Found;
}
