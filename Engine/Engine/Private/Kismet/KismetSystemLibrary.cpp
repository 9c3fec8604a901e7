// System helpers: latent delays and timers by name.
#include "Kismet/KismetSystemLibrary.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "HAL/PlatformMisc.h"
#include "TimerManager.h"

namespace
{
	class FDelayAction : public FPendingLatentAction
	{
	public:
		FDelayAction(float Duration, const FLatentActionInfo& LatentInfo)
			: TimeRemaining(Duration), ExecutionFunction(LatentInfo.ExecutionFunction), OutputLink(LatentInfo.Linkage), CallbackTarget(LatentInfo.CallbackTarget.Get())
		{
		}

		void UpdateOperation(FLatentResponse& Response) override
		{
			TimeRemaining -= Response.ElapsedTime();
			Response.FinishAndTriggerIf(TimeRemaining <= 0.0f, ExecutionFunction, OutputLink, CallbackTarget);
		}

		float TimeRemaining;
		FName ExecutionFunction;
		int32 OutputLink;
		FWeakObjectPtr CallbackTarget;
	};

	UWorld* WorldOf(const UObject* WorldContextObject)
	{
		return WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	}
}

void UKismetSystemLibrary::Delay(const UObject* WorldContextObject, float Duration, FLatentActionInfo LatentInfo)
{
	UWorld* World = WorldOf(WorldContextObject);
	UObject* Target = LatentInfo.CallbackTarget.Get();
	if (World == nullptr || Target == nullptr)
	{
		return;
	}
	FLatentActionManager& Manager = World->GetLatentActionManager();
	if (Manager.FindExistingAction<FDelayAction>(Target, LatentInfo.UUID) == nullptr)
	{
		Manager.AddNewAction(Target, LatentInfo.UUID, new FDelayAction(Duration, LatentInfo));
	}
}

void UKismetSystemLibrary::RetriggerableDelay(const UObject* WorldContextObject, float Duration, FLatentActionInfo LatentInfo)
{
	UWorld* World = WorldOf(WorldContextObject);
	UObject* Target = LatentInfo.CallbackTarget.Get();
	if (World == nullptr || Target == nullptr)
	{
		return;
	}
	FLatentActionManager& Manager = World->GetLatentActionManager();
	if (FDelayAction* Existing = Manager.FindExistingAction<FDelayAction>(Target, LatentInfo.UUID))
	{
		Existing->TimeRemaining = Duration;
	}
	else
	{
		Manager.AddNewAction(Target, LatentInfo.UUID, new FDelayAction(Duration, LatentInfo));
	}
}

FTimerHandle UKismetSystemLibrary::K2_SetTimer(UObject* Object, FString FunctionName, float Time, bool bLooping, float InitialStartDelay, float InitialStartDelayVariance)
{
	(void)InitialStartDelayVariance;
	FTimerHandle Handle;
	UWorld* World = WorldOf(Object);
	if (World == nullptr || Object->FindFunction(FName(*FunctionName)) == nullptr)
	{
		UE_LOG(LogEngine, Warning, TEXT("SetTimer: %s has no function named %s"), Object ? *Object->GetName() : TEXT("None"), *FunctionName);
		return Handle;
	}
	FTimerDynamicDelegate Delegate;
	Delegate.BindUFunction(Object, FName(*FunctionName));
	World->GetTimerManager().SetTimer(Handle, Delegate, Time, bLooping, Time + InitialStartDelay);
	return Handle;
}

void UKismetSystemLibrary::K2_ClearTimerHandle(const UObject* WorldContextObject, FTimerHandle Handle)
{
	if (UWorld* World = WorldOf(WorldContextObject))
	{
		World->GetTimerManager().ClearTimer(Handle);
	}
}

bool UKismetSystemLibrary::K2_IsTimerActiveHandle(const UObject* WorldContextObject, FTimerHandle Handle)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World && World->GetTimerManager().IsTimerActive(Handle);
}

float UKismetSystemLibrary::K2_GetTimerRemainingTimeHandle(const UObject* WorldContextObject, FTimerHandle Handle)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetTimerManager().GetTimerRemaining(Handle) : -1.f;
}

bool UKismetSystemLibrary::IsDedicatedServer(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World && World->GetNetMode() == NM_DedicatedServer;
}

bool UKismetSystemLibrary::IsServer(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetNetMode() != NM_Client : true;
}

bool UKismetSystemLibrary::IsStandalone(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetNetMode() == NM_Standalone : true;
}

FString UKismetSystemLibrary::GetPlatformUserName()
{
	const char* User = std::getenv("USER");
	return User ? FString(UTF8_TO_TCHAR(User)) : FString();
}

void UKismetSystemLibrary::QuitGame(const UObject* WorldContextObject)
{
	(void)WorldContextObject;
	RequestEngineExit(TEXT("QuitGame"));
}
