// The full-screen loading view: a progress bar, a status line, the percentage and the item counter.
// It holds no loading logic; the loading root relays the flow's reports to it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUILoadingScreen.generated.h"

class USizeBox;
class UTextBlock;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUILoadingScreen : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Percent of the bar, clamped to 0..100 (NaN counts as 0).
	void SetProgress(float Percent);
	// A text key of the viewer's text table (shown as its text) or a ready text (shown as it is).
	void SetStatusText(const FString& Text);
	// "Done / Total Unit"; nothing when both counts are 0 and there is no unit.
	void SetItemCounts(int32 Done, int32 Total, const FString& Unit);
	// No measurable progress: the bar moves on its own and no percentage is shown.
	void SetIndeterminate(bool bInIndeterminate);

	float GetTargetProgress() const { return TargetProgress; }
	float GetDisplayedProgress() const { return DisplayedProgress; }
	bool IsIndeterminate() const { return bIndeterminate; }
	const FString& GetStatusText() const { return StatusText; }
	// What the screen's labels show.
	FString GetShownStatus() const;
	FString GetShownPercent() const;
	FString GetShownItems() const;

	// Width of the full bar.
	static constexpr float BarWidth = 600.0f;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void Refresh();

	float DisplayedProgress = 0.0f;
	float TargetProgress = 0.0f;
	bool bIndeterminate = false;
	FString StatusText;
	int32 LoadedItems = 0;
	int32 TotalItems = 0;
	FString ItemUnit;
	float AnimTime = 0.0f;

	UPROPERTY()
	USizeBox* BarFill = nullptr;
	UPROPERTY()
	UTextBlock* StatusLabel = nullptr;
	UPROPERTY()
	UTextBlock* PercentLabel = nullptr;
	UPROPERTY()
	UTextBlock* ItemsLabel = nullptr;
};
