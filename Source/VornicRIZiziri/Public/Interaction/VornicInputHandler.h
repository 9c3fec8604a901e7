// Turns raw mouse and touch presses into clicks for the pawns that navigate with them: per input id
// it tracks whether the pointer is pressed or dragged, how far it moved since the last tick and
// where it was clicked. A release close to its press is a click; clicks in quick succession form a
// series reported once, 0.2 s after the last one. Presses on visible interface widgets are ignored.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Engine/TimerHandle.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicInputHandler.generated.h"

class AVornicController;
class UInputAction;
class UInputComponent;

DECLARE_DELEGATE_OneParam(FVornicOnClick, int32);

struct FVornicInputData
{
	explicit FVornicInputData(int32 InID = -1) : InputID(InID) {}

	int32 InputID = -1;
	// 0 idle, 1 pressed, 2 released (for one tick), 3 moving.
	int32 State = 0;
	FVector2D Position = FVector2D(-1.0, -1.0);
	FVector2D PressPosition = FVector2D(-1.0, -1.0);
	FVector2D Delta = FVector2D::ZeroVector;
	FTimerHandle ClickTimer;
	int32 ClickCount = 0;
	FVector2D ClickPosition = FVector2D(-1.0, -1.0);
	// The press had a screen position of its own (a press without one never makes a click).
	bool bPressHasPosition = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicInputHandler : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicInputHandler();

	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	void SetInputIDs(const TArray<int32>& IDs);
	void AddActionBinding(UInputComponent* Input, UInputAction* Action, int32 InputID);
	const TMap<int32, FVornicInputData>& GetInputData() const { return InputData; }
	bool GetValidClick(FVector2D& OutPosition) const;

	void BeginClick(int32 InputID);
	void EndClick(int32 InputID);
	void RegisterClick(int32 InputID);
	void OnClick(int32 InputID);
	void UpdateInput(float DeltaTime, int32 InputID);
	bool GetScreenPos(FVector2D& OutPosition, int32 InputID) const;

	// A release closer than this (screen units) to its press is a click; a series ends this long after its last click.
	static constexpr double ClickDistance = 5.0;
	static constexpr float ClickSeriesSeconds = 0.2f;

	FVornicOnClick OnClickDelegate;

private:
	TMap<int32, FVornicInputData> InputData;
	TWeakObjectPtr<AVornicController> Controller;
};
