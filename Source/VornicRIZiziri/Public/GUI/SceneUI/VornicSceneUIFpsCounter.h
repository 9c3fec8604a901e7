// The frame counter: a translucent pill in a corner of the screen with "N FPS" and an optional detail
// line (memory). On a flat screen it lies over the whole viewport and slides its pill away from the
// shell's chrome (top bar, rails, docks) every frame; in a headset its actor shows it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUIFpsCounter.generated.h"

class UTextBlock;
class UWidget;

UENUM()
enum class EVornicFpsCorner : uint8
{
	TopRight = 0,
	TopLeft = 1,
	BottomRight = 2,
	BottomLeft = 3,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIFpsCounter : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Shows Value (negative values as 0); the text changes only when the value does.
	void SetFps(int32 Value);
	// Shows the detail line; an empty text hides it; a change of letter case only does nothing.
	void SetDetail(const FString& Detail);
	void SetCorner(EVornicFpsCorner InCorner);
	// Replaces the widgets the pill must not cover (null entries are skipped).
	void SetAvoidWidgets(const TArray<UWidget*>& Widgets);

	int32 GetFps() const { return Fps; }
	FString GetDetail() const;
	EVornicFpsCorner GetCorner() const { return Corner; }
	FVector2D GetCornerOffset() const { return CornerOffset; }
	int32 NumAvoidWidgets() const { return AvoidWidgets.Num(); }
	// Text updates made so far.
	int32 GetTextUpdates() const { return TextUpdates; }
	// Where the pill goes in a geometry of this widget: away from the chrome, inside the safe zone.
	FVector2D ComputeCornerOffset(const FGeometry& Geometry) const;

	int32 Fps = 0;
	EVornicFpsCorner Corner = EVornicFpsCorner::TopRight;
	// The pill's distance from the corner's vertical edge (X) and horizontal edge (Y).
	FVector2D CornerOffset = FVector2D(14.0, 14.0);
	TArray<TWeakObjectPtr<UWidget>> AvoidWidgets;

	UPROPERTY()
	UTextBlock* FpsText = nullptr;
	UPROPERTY()
	UTextBlock* DetailText = nullptr;
	UPROPERTY()
	UWidget* Pill = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	// Always laid out left to right: the corners and the text are never mirrored for a
	// right-to-left culture or parent.
	TSharedRef<SWidget> RebuildWidget() override;

private:
	void ApplyText();
	void ApplyCorner();

	int32 TextUpdates = 0;
};
