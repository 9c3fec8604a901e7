// UKismetSystemLibrary: system helpers by world context: latent delays and timers by function name.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine/LatentActionManager.h"
#include "Engine/TimerHandle.h"
#include "KismetSystemLibrary.generated.h"

UCLASS()
class ENGINE_API UKismetSystemLibrary : public UObject
{
	GENERATED_BODY()

public:
	// Calls LatentInfo's function on its target after Duration seconds. While a delay with the same
	// target and UUID is pending, another call does nothing.
	static void Delay(const UObject* WorldContextObject, float Duration, FLatentActionInfo LatentInfo);
	// As Delay, but a second call restarts the wait.
	static void RetriggerableDelay(const UObject* WorldContextObject, float Duration, FLatentActionInfo LatentInfo);

	// A timer that calls the reflected function FunctionName of Object (false: the object has none).
	static FTimerHandle K2_SetTimer(UObject* Object, FString FunctionName, float Time, bool bLooping, float InitialStartDelay = 0.f, float InitialStartDelayVariance = 0.f);
	static void K2_ClearTimerHandle(const UObject* WorldContextObject, FTimerHandle Handle);
	static bool K2_IsTimerActiveHandle(const UObject* WorldContextObject, FTimerHandle Handle);
	static float K2_GetTimerRemainingTimeHandle(const UObject* WorldContextObject, FTimerHandle Handle);

	static FString GetObjectName(const UObject* Object) { return Object ? Object->GetName() : FString(TEXT("None")); }
	static FString GetPathName(const UObject* Object) { return Object ? Object->GetPathName() : FString(); }
	static bool IsValid(const UObject* Object) { return ::IsValid(Object); }
	static bool IsDedicatedServer(const UObject* WorldContextObject);
	static bool IsServer(const UObject* WorldContextObject);
	static bool IsStandalone(const UObject* WorldContextObject);
	static FString GetPlatformUserName();
	static void QuitGame(const UObject* WorldContextObject);
};
