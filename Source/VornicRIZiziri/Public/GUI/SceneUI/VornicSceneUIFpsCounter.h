// The frame counter: frames per second and a detail line (memory) in a corner of the screen, or on
// a panel in front of the camera in VR.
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
	// Negative rates show as 0; the texts change only when the value does.
	void SetFps(int32 Fps);
	void SetDetail(const FString& Detail);
	void SetCorner(EVornicFpsCorner Corner);
	// The widgets the counter must not cover.
	void SetAvoidWidgets(const TArray<UWidget*>& Widgets);

	int32 GetFps() const { return ShownFps; }
	const FString& GetDetail() const { return ShownDetail; }
	EVornicFpsCorner GetCorner() const { return Corner; }
	int32 NumAvoidWidgets() const { return AvoidWidgets.Num(); }
	// Text updates made so far.
	int32 GetTextUpdates() const { return TextUpdates; }

protected:
	void BuildLayout() override;

private:
	UPROPERTY()
	UTextBlock* FpsText = nullptr;
	UPROPERTY()
	UTextBlock* DetailText = nullptr;

	TArray<TWeakObjectPtr<UWidget>> AvoidWidgets;
	int32 ShownFps = -1;
	FString ShownDetail;
	EVornicFpsCorner Corner = EVornicFpsCorner::TopRight;
	int32 TextUpdates = 0;
};
