// One short coloured screen message.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "VornicScreenMessage.generated.h"

class UTextBlock;

UCLASS()
class VORNICRIZIZIRI_API UVornicScreenMessage : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// False unless the layout binds MessageText; then takes the viewer's colours.
	bool Initialize() override;
	// The text as it is (no localisation).
	void SetText(const FString& Text);
	void SetColor(const FLinearColor& Color);
	// The branding's background colour.
	void SetStyling() override;

	UPROPERTY(meta = (BindWidget))
	UTextBlock* MessageText = nullptr;
};
