// What a user does, with no scene node as target: a user joining the running scene, a grip button of
// the chosen hand, a keyboard key. The notifications are raised for local users and, by the
// collaboration session, for the users of peers; the kinds fire directly.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsUser.generated.h"

class AVornicController;

// "User Joined": a user joined after the scene had started (where the viewer game mode runs).
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventUserJoined : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnUserLateJoined(AVornicController* Controller);
};

// "Grip Pressed": input 1 picks the hand ("Left", "Right" or "Both", ignoring case).
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventGripPressed : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnGripPressed(AVornicController* InUser);

	UPROPERTY()
	FString HandOption;
	FDelegateHandle LeftGripHandle;
	FDelegateHandle RightGripHandle;
	FDelegateHandle AnyGripHandle;
};

// "Grip Released": as "Grip Pressed", for releases.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventGripReleased : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnGripReleased(AVornicController* InUser);

	UPROPERTY()
	FString HandOption;
	FDelegateHandle LeftGripHandle;
	FDelegateHandle RightGripHandle;
	FDelegateHandle AnyGripHandle;
};

// "On Key Pressed": input 1 is one character (" " stands for "Space"); reports the key text as
// reported and the user. Key notifications are process-wide.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnKeyPressed : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnKeyPressed(const FString& InKeyName, AVornicController* User);

	UPROPERTY()
	FString KeyName;
	FDelegateHandle KeyHandle;
};

// "On Key Released": as "On Key Pressed", for releases.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnKeyReleased : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnKeyReleased(const FString& InKeyName, AVornicController* User);

	UPROPERTY()
	FString KeyName;
	FDelegateHandle KeyHandle;
};
