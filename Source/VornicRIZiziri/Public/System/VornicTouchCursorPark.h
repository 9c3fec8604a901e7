// UVornicTouchCursorPark parks the mouse cursor far outside every screen while only touch input is
// seen, and stops for good once a real mouse moves or clicks. Not created on this platform.
#pragma once

#include "CoreMinimal.h"
#include "Framework/Application/IInputProcessor.h"
#include "Math/Vector2D.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicTouchCursorPark.generated.h"

class VORNICRIZIZIRI_API FVornicTouchCursorParkInput : public IInputProcessor
{
public:
	// Desktop position of the parked cursor; within 1.0 on each axis counts as parked.
	static const FVector2D ParkPosition;

	~FVornicTouchCursorParkInput() override = default;

	void Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor) override;
	bool HandleMouseMoveEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent) override;
	bool HandleMouseButtonDownEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent) override;
	const TCHAR* GetDebugName() const override { return TEXT("VornicTouchCursorPark"); }

	bool HasSeenMouse() const { return bMouseSeen; }

private:
	bool bMouseSeen = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicTouchCursorPark : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	TSharedPtr<FVornicTouchCursorParkInput> GetInputProcessor() const { return InputProcessor; }

private:
	TSharedPtr<FVornicTouchCursorParkInput> InputProcessor;
};
