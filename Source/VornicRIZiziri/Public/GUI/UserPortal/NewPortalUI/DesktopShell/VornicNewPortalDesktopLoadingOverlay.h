// The portal's loading overlay: a localised text, the branding's loading icon and, when asked, the
// progress of the work it waits for.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Casts.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopLoadingOverlay.generated.h"

class UTextBlock;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopLoadingOverlay : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetText(const FString& InText, bool bInShowProgress);
	// Shows the percentage (0 to 100).
	void SetProgress(int32 Percent);

	const FString& GetText() const { return Text; }
	bool ShowsProgress() const { return bShowProgress; }
	int32 GetProgress() const { return Progress; }

protected:
	void BuildLayout() override;

private:
	void Refresh();

	FString Text;
	bool bShowProgress = false;
	int32 Progress = 0;
	UPROPERTY()
	UTextBlock* Label = nullptr;
};
