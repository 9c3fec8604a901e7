// The portal's entry card: a rounded inset card with an accent outline holding a glyph tile and a
// borderless text box that shows its hint while empty. A password card masks its text and ends in
// an eye button that shows and masks it again (each card keeps its own flag).
#pragma once

#include "CoreMinimal.h"
// Complete types for the reflected widget fields.
#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalInputCard.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalInputCard : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Set before the card is built; the field is named FieldName (for clicks and typing by name).
	void Configure(const FName& InGlyph, float InGlyphSize, const FString& InHint, float InHeight, bool bInPassword, const FName& InFieldName);
	// A password card's eye: unmasks the text and shows "eye-off", or masks it and shows "eye".
	void ToggleShown();
	bool IsShown() const { return bShown; }

	FName Glyph;
	float GlyphSize = 16.f;
	FString Hint;
	float Height = 52.f;
	bool bPassword = false;
	FName FieldName;

	UPROPERTY(Transient)
	UEditableTextBox* Field = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* EyeButton = nullptr;

protected:
	void BuildLayout() override;

private:
	bool bShown = false;
};
