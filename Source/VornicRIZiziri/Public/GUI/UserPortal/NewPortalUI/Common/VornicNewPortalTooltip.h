// The look of every portal tooltip: a small rounded card with one text, drawn at the popup scale
// (at the plain widget scale in the headset shell).
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalTooltip.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalTooltip : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	UVornicNewPortalTooltip();

	void SetTipText(const FString& Text);
	const FString& GetTipText() const { return TipText; }

	UPROPERTY(Transient)
	UTextBlock* Label = nullptr;

protected:
	void BuildLayout() override;

private:
	FString TipText;
};
